#include <gtest/gtest.h>

#include <string>

#include "DemoTestSupport.h"
#include "demo/PlayerSession.h"
#include "display/Display.h"
#include "gfx/GlDriver.h"
#include "support/GlContext.h"

namespace {

using demo::SceneKind;

// Mean of the red, green and blue levels of a BGRA image.
double meanLevel(const std::vector<std::uint8_t>& bgra) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) sum += bgra[i] + bgra[i + 1] + bgra[i + 2];
    return bgra.empty() ? 0.0 : sum / (static_cast<double>(bgra.size()) / 4.0 * 3.0);
}

// The fixture production on the real GL device at 10 frames a second (a short run), with the last frame of
// each scene written to the build directory as a PNG to look at. A whole run through the real GL device: the
// sanitizer pass leaves it out (see test.sh).
TEST(WholeRunRendering, EachSceneLeavesPaintOverThePaper) {
    testing_support::WorkingDirectory cwd(demo_testing::fixtureDir());
    testing_support::RecordingReporter reporter;
    std::string error;
    auto window = testing_support::hiddenWindow(&error);
    ASSERT_TRUE(window) << error;
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = 10;
    demo::PlayerSession session(options);
    ASSERT_EQ(session.start(std::make_unique<gfx::GlDriver>(window->sdl())), 0);
    gfx::Device& device = *display::Display::getDevice();

    std::uint32_t paperWidth = 0;
    const double paperLevel =
        meanLevel(testing_support::readTexture(device, session.demo()->state()->paperTexture.id, &paperWidth));
    ASSERT_GT(paperWidth, 0u);
    int shots = 0;
    while (!session.ended() && session.presentedFrames() < 5000) {
        const SceneKind before = session.currentScene();
        const bool last = session.demo()->values().fadeLevel >= 250;
        session.frame();
        if (session.currentScene() == before && !session.ended() && !last) continue;
        // The frame just presented ended a scene (or is the last bright frame of the fade).
        const std::vector<std::uint8_t> frame = testing_support::readBackBuffer(device);
        const std::string name = std::string(TESSARY_BINARY_DIR) + "/frame-" + demo::sceneName(before) + ".png";
        testing_support::writePng(name, frame, 1024, 768);
        ++shots;
        if (before == SceneKind::ClosingSequence) break;
        // The composite darkens the paper wherever paint lies (by colour: dark and mid tones the most), so a
        // painted frame is darker on average than the paper alone.
        EXPECT_LT(meanLevel(frame), paperLevel - 6.0) << demo::sceneName(before) << " left almost no paint";
        EXPECT_GT(meanLevel(frame), 60.0) << "the paper still shows through";
    }
    EXPECT_GE(shots, 4);
    EXPECT_EQ(session.stop(), 0);
    EXPECT_EQ(reporter.count(), 0u);
}

}  // namespace
