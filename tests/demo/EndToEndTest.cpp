#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/PlayerSession.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingReporter.h"

namespace {

using demo::SceneKind;

struct RunResult {
    std::vector<demo::SceneFrames> scenes;
    std::uint64_t frames = 0;
    bool ended = false;
    int exitCode = -1;
    std::size_t reports = 0;
};

// The device's record is of no interest here: it is emptied at every frame so that it does not grow.
struct ForgetCalls final : demo::FrameListener {
    void framePresented(std::uint64_t) override {
        if (driver && driver->lastDevice) driver->lastDevice->clearCalls();
    }
    gfx::RecordingDriver* driver = nullptr;
};

// Plays the fixture production from start-up to the end on the recording device, on a 60 fps virtual clock,
// as the player does.
RunResult playFixture() {
    testing_support::WorkingDirectory cwd(demo_testing::fixtureDir());
    testing_support::RecordingReporter reporter;
    ForgetCalls forget;
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = 60;
    options.listener = &forget;
    demo::PlayerSession session(options);
    RunResult result;
    auto driver = std::make_unique<gfx::RecordingDriver>();
    forget.driver = driver.get();
    if (session.start(std::move(driver)) != 0) return result;
    while (!session.ended() && session.presentedFrames() < 20000) session.frame();
    result.ended = session.ended();
    result.exitCode = session.stop();
    result.scenes = session.scenes();
    result.frames = session.presentedFrames();
    result.reports = reporter.count();
    return result;
}

TEST(EndToEnd, FixtureProductionPlaysEveryScene_InOrder_AndEndsByItself) {
    const RunResult first = playFixture();
    ASSERT_TRUE(first.ended) << "the closing fade ends the run";
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.reports, 0u);
    ASSERT_EQ(first.scenes.size(), 4u);
    const SceneKind order[] = {SceneKind::OpeningSequence, SceneKind::TitleScene, SceneKind::SecondSequence,
                               SceneKind::ClosingSequence};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first.scenes[i].kind, order[i]);
    // Three start-up frames come first. The opening holds 58 pictures at least 300 ms each; the title scene
    // grows for 100 frames and then runs 10 s of finale; the second sequence moves on at every completion; the
    // closing sequence holds 7 pictures 3142 ms each, then fades for 10 s and 52 frames.
    EXPECT_EQ(first.scenes[0].firstFrame, demo::PlayerSession::kStartupFrames);
    EXPECT_GE(first.scenes[0].frames, 58u * 18);
    EXPECT_NEAR(static_cast<double>(first.scenes[1].frames), 701.0, 3.0);
    EXPECT_EQ(first.scenes[2].frames, 88u);
    EXPECT_GE(first.scenes[3].frames, 7u * 188 + 600 + 52);
    std::uint64_t sum = demo::PlayerSession::kStartupFrames;
    for (const auto& s : first.scenes) sum += s.frames;
    EXPECT_EQ(sum, first.frames) << "the scenes and the start-up frames make up the run";

    const RunResult second = playFixture();
    EXPECT_EQ(second.frames, first.frames) << "the run is deterministic";
    ASSERT_EQ(second.scenes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(second.scenes[i].firstFrame, first.scenes[i].firstFrame);
}

}  // namespace
