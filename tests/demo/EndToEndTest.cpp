#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "platform/QuitRequest.h"

namespace {

using demo::SceneKind;

struct RunResult {
    std::vector<demo::SceneStart> scenes;
    std::uint32_t frames = 0;
    bool quit = false;
    std::size_t reports = 0;
};

// Plays the fixture production from start-up to the end on the recording device, on a 60 fps clock, the way
// the shell does (background sound, opening sequence, one frame per pass until the director quits).
RunResult playFixture() {
    demo_testing::DirectorRig rig;
    rig.demo->playSound(demo::kBackgroundSound);
    rig.demo->startScene(SceneKind::OpeningSequence);
    RunResult result;
    while (!rig.demo->quitRequested() && !platform::quitPosted() && rig.demo->values().frameCount < 20000)
        rig.frame();
    result.scenes = rig.demo->sceneStarts();
    result.frames = rig.demo->values().frameCount;
    result.quit = rig.demo->quitRequested();
    result.reports = rig.display.reporter().count();
    return result;
}

TEST(EndToEnd, FixtureProductionPlaysEveryScene_InOrder_AndEndsByItself) {
    const RunResult first = playFixture();
    ASSERT_TRUE(first.quit) << "the closing fade ends the run";
    EXPECT_EQ(first.reports, 0u);
    ASSERT_EQ(first.scenes.size(), 4u);
    const SceneKind order[] = {SceneKind::OpeningSequence, SceneKind::TitleScene, SceneKind::SecondSequence,
                               SceneKind::ClosingSequence};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first.scenes[i].kind, order[i]);
    // The opening holds 58 pictures at least 300 ms each; the title scene grows for 100 frames and then
    // runs 10 s of finale; the second sequence moves on at every completion; the closing sequence holds 7
    // pictures 3142 ms each, then fades for 10 s and 52 frames.
    EXPECT_GE(first.scenes[1].firstFrame, 58u * 18);
    EXPECT_NEAR(static_cast<double>(first.scenes[2].firstFrame - first.scenes[1].firstFrame), 701.0, 3.0);
    EXPECT_EQ(first.scenes[3].firstFrame - first.scenes[2].firstFrame, 88u);

    const RunResult second = playFixture();
    EXPECT_EQ(second.frames, first.frames) << "the run is deterministic";
    ASSERT_EQ(second.scenes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(second.scenes[i].firstFrame, first.scenes[i].firstFrame);
}

}  // namespace
