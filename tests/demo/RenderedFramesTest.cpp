#include <gtest/gtest.h>

#include <string>

#include "DemoTestSupport.h"
#include "platform/QuitRequest.h"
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
    testing_support::GlDisplay gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    platform::SteppedClock stepped(3'600'000, 10);
    demo_testing::ScopedTickSource ticks(&stepped);
    demo_testing::FreshRandom random;
    demo_testing::OfflineDemo offline;
    demo::DemoMain& demo = *offline.demo;
    platform::FrameClock& clock = offline.clock;
    platform::tickFrameClock(clock, platform::tickCount());
    demo.playSound(demo::kBackgroundSound);
    demo.startScene(SceneKind::OpeningSequence);

    std::uint32_t paperWidth = 0;
    const double paperLevel = meanLevel(gl.readTexture(demo.state()->paperTexture.id, &paperWidth));
    ASSERT_GT(paperWidth, 0u);
    int shots = 0;
    while (!demo.quitRequested() && !platform::quitPosted() && demo.values().frameCount < 5000) {
        const SceneKind before = demo.values().sceneKind;
        const bool last = demo.values().fadeLevel >= 250;
        stepped.step();
        demo.updateFrame();
        if (demo.values().sceneKind == before && !demo.quitRequested() && !last) continue;
        // The frame just presented ended a scene (or is the last bright frame of the fade).
        const std::vector<std::uint8_t> frame = gl.readBackBuffer();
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
    EXPECT_EQ(gl.reporter().count(), 0u);
}

}  // namespace
