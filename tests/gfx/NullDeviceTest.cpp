#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "demo/PlayerSession.h"
#include "gfx/GlDriver.h"
#include "gfx/NullDevice.h"
#include "support/GlContext.h"
#include "support/RecordingReporter.h"
#include "support/WorkingDirectory.h"

namespace {

struct Handed {
    std::uint64_t drawCalls = 0, quads = 0, bytes = 0;
};

// The fixture production's first frames, on the device the driver makes; what that device was handed.
template <class Driver, class Read>
Handed play(std::unique_ptr<Driver> driver, Read read) {
    testing_support::WorkingDirectory cwd(std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures");
    testing_support::RecordingReporter reporter;
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = 60;
    demo::PlayerSession session(options);
    Driver* made = driver.get();
    EXPECT_EQ(session.start(std::move(driver)), 0);
    for (int i = 0; i < 150 && !session.ended(); ++i) session.frame();
    const Handed handed = made->lastDevice() ? read(*made->lastDevice()) : Handed{};
    session.stop();
    EXPECT_EQ(reporter.count(), 0u);
    return handed;
}

// The null device stands in for the GL device in benchmarks of the player's own work: it must be handed exactly
// the batches, quads and bytes the GL device is.
TEST(NullDevice, IsHandedWhatTheGlDeviceIs) {
    const Handed null = play(std::make_unique<gfx::NullDriver>(), [](gfx::NullDevice& d) {
        return Handed{d.counters().drawCalls, d.counters().quads, d.counters().bytesUploaded};
    });
    std::string error;
    auto window = testing_support::hiddenWindow(&error);
    ASSERT_TRUE(window) << error;
    const Handed gl = play(std::make_unique<gfx::GlDriver>(window->sdl()), [](gfx::GlDevice& d) {
        const gfx::GlDeviceStats s = d.stats();
        return Handed{s.drawCalls, s.quads, s.bytesUploaded};
    });
    EXPECT_GT(null.drawCalls, 150u);
    EXPECT_GT(null.quads, 1000u);
    EXPECT_EQ(null.drawCalls, gl.drawCalls);
    EXPECT_EQ(null.quads, gl.quads);
    EXPECT_EQ(null.bytes, gl.bytes);
}

}  // namespace
