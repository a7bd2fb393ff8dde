#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/PlayerSession.h"
#include "demo/RunRecording.h"
#include "gfx/RecordingDevice.h"
#include "sound/AudioFormat.h"
#include "support/RecordingReporter.h"

namespace {

using demo::SceneKind;

// The fixture production to its end on the recording device: the recording keeps one frame per scene, the
// last one, and exactly the mix capture would make of the run.
TEST(RunRecording, KeepsEachScenesLastFrameAndTheWholeRunsMix) {
    constexpr int kFps = 4;
    testing_support::WorkingDirectory cwd(demo_testing::fixtureDir());
    testing_support::RecordingReporter reporter;
    demo::RunRecording recording(kFps);
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = kFps;
    options.listener = &recording;
    demo::PlayerSession session(options);
    recording.attach(session);
    ASSERT_EQ(session.start(std::make_unique<gfx::RecordingDriver>()), 0);
    while (!session.ended()) session.frame();
    recording.finish();
    recording.finish();  // once is enough: the last frame is kept once
    const std::vector<demo::SceneFrames> scenes = session.scenes();
    const std::uint64_t presented = session.presentedFrames();
    EXPECT_EQ(session.stop(), 0);
    EXPECT_EQ(reporter.count(), 0u);

    ASSERT_EQ(scenes.size(), 4u);
    ASSERT_EQ(recording.sceneEnds().size(), scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const demo::SceneEndFrame& end = recording.sceneEnds()[i];
        EXPECT_EQ(end.kind, scenes[i].kind) << i;
        EXPECT_EQ(end.frame, scenes[i].firstFrame + scenes[i].frames - 1) << demo::sceneName(end.kind);
        EXPECT_EQ(end.bgra.size(), 1024u * 768u * 4u) << demo::sceneName(end.kind);
    }
    EXPECT_EQ(recording.sceneEnds().back().frame, presented - 1);

    const std::vector<float>& mix = recording.mix();
    ASSERT_EQ(mix.size(), static_cast<std::size_t>(sound::firstAudioFrame(static_cast<std::int64_t>(presented), kFps)) * 2);
    // Silent until the background sound starts with the first frame of the demo; then it plays.
    const auto demoStart = static_cast<std::size_t>(sound::firstAudioFrame(demo::PlayerSession::kStartupFrames, kFps));
    double before = 0.0, after = 0.0;
    for (std::size_t i = 0; i < demoStart * 2; ++i) before += std::fabs(mix[i]);
    for (std::size_t i = demoStart * 2; i < demoStart * 2 + 8820; ++i) after += std::fabs(mix[i]);
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(after, 100.0);
}

}  // namespace
