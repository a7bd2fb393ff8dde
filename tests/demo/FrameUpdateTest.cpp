/*
 * Drives the demo frame by frame on a recording display and checks what a frame draws, plays and
 * changes. The tests start a scene, plant values in the playback, settings or scene state to reach
 * a moment quickly, run frames, then read the state, the sound channels and the recorded device
 * calls. The rig's frame() advances the clock, and the calls read after it belong to that frame
 * alone. Planting has to follow startScene, because a scene start resets much of the same state.
 */
#include <gtest/gtest.h>

#include "DemoTestSupport.h"
#include "surfaces/RandomSource.h"

namespace {

using demo::SceneKind;
using demo_testing::DirectorRig;

// Text stamps are the only ones scaled by exactly 3 with no rotation (picture stamps are 1.35 x 2^level x the
// size factor, turned by whole radians).
int textStamps(const gfx::RecordingDevice& device) {
    int n = 0;
    for (const gfx::RecordedCall& c : device.calls()) {
        if (c.name != "setTransform" || c.args[0] != 256) continue;
        if (c.matrix.m[0][0] == 3.0f && c.matrix.m[1][1] == 3.0f && c.matrix.m[0][1] == 0.0f) ++n;
    }
    return n;
}

// Measures how many stamps a text takes by drawing it once at scale 3, the scale textStamps looks
// for. The log is cleared before the drawing so that nothing else is counted, and after it so that
// the measurement does not reach the test's own counts.
int stampsOf(DirectorRig& rig, const char* text) {
    rig.display.device().clearCalls();
    rig.state().strokeFont->drawText(text, *rig.state().brush, 0.0f, 0.0f, 3.0f, 3.0f);
    const int n = static_cast<int>(rig.display.device().count("drawPrimitive"));
    rig.display.device().clearCalls();
    return n;
}

TEST(FrameUpdate, SecondSequenceWritesEachTextOnlyInsideItsWindow) {
    DirectorRig rig;
    const int old = stampsOf(rig, "i might be old");
    // These two phrases share one window, so their stamps are expected together.
    const int paint = stampsOf(rig, "but i paint") + stampsOf(rig, "myself beautiful");
    ASSERT_GT(old, 0);
    ASSERT_GT(paint, 0);
    rig.demo->startScene(SceneKind::SecondSequence);
    rig.frame();  // the sequence's first frame (its cue)
    // The start indices cluster around the edges of the two windows, where an off-by-one would
    // show.
    for (int start : {48, 49, 50, 57, 58, 59, 63, 64, 65, 82, 83, 84, 85}) {
        rig.state().playback.frameIndex = start;
        // The same two flags as after a sequence start: no file loaded and a parse due, so nothing
        // from the previous round's picture carries over.
        rig.state().playback.fileLoaded = false;
        rig.state().playback.parsePending = true;
        rig.frame();
        const int f = rig.state().playback.frameIndex;  // the text windows look at the index after playback
        // Both windows exclude their ends: 51 to 59 shows the first text and 66 to 84 the other
        // two, while 50, 60, 65 and 85 show none.
        const int expected = (f > 50 && f < 60 ? old : 0) + (f > 65 && f < 85 ? paint : 0);
        EXPECT_EQ(textStamps(rig.display.device()), expected) << "frame index " << f;
    }
}

TEST(FrameUpdate, OpeningCuePlaysOnceWhenTheOpeningSequenceReachesItsCuePicture) {
    struct Case {
        SceneKind scene;
        int plays;
    };
    for (const Case& c : {Case{SceneKind::OpeningSequence, 1}, Case{SceneKind::SecondSequence, 0},
                          Case{SceneKind::ClosingSequence, 0}}) {
        DirectorRig rig;
        demo::DemoState& s = rig.state();
        rig.demo->startScene(c.scene);
        s.settings.minFrameTime = 0;  // every completion moves on
        s.settings.lastFrame = 60;
        // Starting two pictures early and running to two pictures past the cue also catches a cue
        // that comes too soon or repeats.
        s.playback.frameIndex = demo::kOpeningCueFrame - 2;
        int plays = 0;
        sound::ChannelId last = s.channels[demo::kOpeningCueSound].id();
        while (s.playback.frameIndex < demo::kOpeningCueFrame + 2) {
            rig.frame();
            // A new play is recognised by its channel id, not by isPlaying(), so a sound restarted
            // while it still plays would count as a second play.
            if (!demo_testing::samePlay(s.channels[demo::kOpeningCueSound].id(), last)) {
                ++plays;
                last = s.channels[demo::kOpeningCueSound].id();
                EXPECT_EQ(s.playback.frameIndex, demo::kOpeningCueFrame);
            }
        }
        EXPECT_EQ(plays, c.plays) << demo::sceneName(c.scene);
    }
}

TEST(FrameUpdate, ColourFactorGrowsFromPicture41AndStopsAtFour) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::SecondSequence);
    demo::DemoState& s = rig.state();
    s.playback.frameIndex = 38;
    // Each frame completes a fixture picture and moves on: these end on pictures 39 and 40.
    for (int i = 0; i < 2; ++i) rig.frame();
    ASSERT_EQ(s.playback.frameIndex, 40);
    EXPECT_EQ(s.settings.colorFactor, 1.0f) << "grows only from picture 41";
    while (s.playback.frameIndex <= 40) rig.frame();
    const float before = s.settings.colorFactor;
    rig.frame();
    EXPECT_GT(s.settings.colorFactor, before);
    // Just under the limit, one frame's growth would overshoot, so exact equality with 4 shows
    // that the value is clamped.
    s.settings.colorFactor = 3.9999f;
    rig.frame();
    EXPECT_EQ(s.settings.colorFactor, 4.0f);
    // A frame with no time passed leaves it alone.
    s.settings.colorFactor = 2.0f;
    // The rig's frame() would move the clock on, so updateFrame is called directly to keep the
    // period at zero.
    rig.clock.period = 0.0f;
    rig.demo->updateFrame();
    EXPECT_EQ(s.settings.colorFactor, 2.0f);
}

TEST(FrameUpdate, ClosingTimelineFadesCuesAndQuits) {
    DirectorRig rig;
    demo::DemoState& s = rig.state();
    rig.demo->playSound(demo::kBackgroundSound);
    rig.demo->playSound(demo::kTitleLoopSound);
    rig.demo->startScene(SceneKind::ClosingSequence);
    rig.demo->values().sceneFinished = true;  // as if the last picture had been reached

    // The channel's id before the run is the baseline; the first differing id is the farewell cue.
    const sound::ChannelId noCue = s.channels[demo::kFarewellSound].id();
    int cuePlays = 0;
    int framesPastFade = 0;
    std::uint32_t cueElapsed = 0;
    bool fadeStarted = false;
    std::uint32_t fadeStart = 0;
    sound::ChannelId lastCue = noCue;
    // The bound turns a run that never asks to quit into a failed assertion below instead of an
    // endless loop.
    for (int frame = 0; frame < 2000 && !rig.demo->quitRequested(); ++frame) {
        const std::uint32_t now = rig.clock.now;
        // Elapsed time counts from the clock value before the first frame, so that frame has e =
        // 0.
        if (!fadeStarted) fadeStart = now, fadeStarted = true;
        const std::uint32_t e = now - fadeStart;
        const std::uint32_t presentsBefore = rig.demo->values().frameCount;
        rig.frame();
        EXPECT_EQ(rig.demo->values().frameCount, presentsBefore + 1);
        EXPECT_EQ(rig.display.device().count("present"), 1u) << "every frame is presented, the last one too";
        if (!demo_testing::samePlay(s.channels[demo::kFarewellSound].id(), lastCue)) {
            ++cuePlays;
            cueElapsed = e;
            lastCue = s.channels[demo::kFarewellSound].id();
        }
        if (e > 10000) ++framesPastFade;
        float v = 0.0f;
        // Both looping sounds are checked in each frame, since a fade that subtracts too much
        // would take a volume below zero.
        for (int ch : {demo::kTitleLoopSound, demo::kBackgroundSound}) {
            ASSERT_EQ(s.channels[ch].getVolume(&v), sound::Ok);
            EXPECT_GE(v, 0.0f);
        }
    }
    ASSERT_TRUE(rig.demo->quitRequested());
    // The level rises by 5 a frame once 10 s have passed: 51 x 5 = 255, and the next frame finds
    // it full and asks to quit.
    EXPECT_EQ(framesPastFade, 52) << "51 rises make 255; the 52nd ends the run";
    EXPECT_EQ(rig.demo->values().fadeLevel, 255u);
    EXPECT_EQ(cuePlays, 1);
    EXPECT_GT(cueElapsed, 7000u);
    EXPECT_LE(cueElapsed, 7017u) << "the cue comes in the first frame past 7 s";
    float v = 1.0f;
    s.channels[demo::kBackgroundSound].getVolume(&v);
    EXPECT_EQ(v, 0.0f);
}

TEST(FrameUpdate, CompositeIsClearedInTheFirstFrameOnlyAndFramesAreCounted) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::OpeningSequence);
    rig.frame();
    // The painting canvas's first clear and the composite's first clear: transparent black, target only.
    EXPECT_EQ(rig.display.device().callStrings("clear").size(), 3u);  // + the back buffer's
    EXPECT_FALSE(rig.demo->values().compositeClearPending);
    rig.frame();
    EXPECT_EQ(rig.display.device().callStrings("clear"), (std::vector<std::string>{"clear(7, 0, 1, 0)"}));
    EXPECT_EQ(rig.demo->values().frameCount, 2u);
}

TEST(FrameUpdate, FinishedSceneStartsTheNextAfterItsFrame) {
    DirectorRig rig;
    // The closing sequence is listed as its own successor: finishing it leads to the fade and the
    // quit, not to another scene.
    const std::pair<SceneKind, SceneKind> order[] = {{SceneKind::OpeningSequence, SceneKind::TitleScene},
                                                      {SceneKind::TitleScene, SceneKind::SecondSequence},
                                                      {SceneKind::SecondSequence, SceneKind::ClosingSequence},
                                                      {SceneKind::ClosingSequence, SceneKind::ClosingSequence}};
    for (const auto& [from, to] : order) {
        rig.demo->startScene(from);
        // Set after startScene, which clears this flag; it stands in for playing the scene to its
        // end.
        rig.demo->values().sceneFinished = true;
        rig.frame();
        EXPECT_EQ(rig.demo->values().sceneKind, to);
    }
}

TEST(TitleScene, FirstFrameMakesBandsAndRingsThenPaintsBoth) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::TitleScene);
    // This copy is advanced by 544 + 384 + 2 + 168 = 1098 draws while the shared generator stays
    // put. Equal states after the frame then show that the frame made the same number of draws, so
    // an added or dropped random call fails here.
    surfaces::RandomSource expected = surfaces::randomSource();
    // 544 for the bands, 12 per band stroke colour (32), 2 for the view, 12 per ray colour (14); no text yet.
    for (int i = 0; i < 544 + 32 * 12 + 2 + 14 * 12; ++i) expected.next();
    rig.frame();
    EXPECT_EQ(surfaces::randomSource().state, expected.state);
    const demo::DemoState& s = rig.state();
    // The point counts fix the draw count checked below: a stroke has three fewer spans than
    // points, so 8 points give 5 spans and 4 points give 1. Stroke 32, the first after the bands,
    // must still be empty.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(s.bandPool->stroke(i).points.count(), 8);
    EXPECT_FALSE(s.bandPool->stroke(32).points.count());
    for (int i = 0; i < 14; ++i) EXPECT_EQ(s.ringPool->stroke(i).points.count(), 4);
    EXPECT_FALSE(s.ringPool->stroke(14).points.count());
    EXPECT_EQ(rig.demo->values().ringStepCount, 1u);
    // 32 bands x 5 spans x 16 steps, 14 rays x 1 span x 8 steps, then the composite, the paper and the canvas.
    EXPECT_EQ(rig.display.device().count("drawPrimitive"), 32u * 80 + 14 * 8 + 3);
}

TEST(TitleScene, BandColoursFollowTheTable) {
    // The table holds truncated values. For i = 3 the weight is 0.375: red 214 + 41 x 0.375 =
    // 229.375 gives 229, green 32 + 223 x 0.375 = 115.625 gives 115, blue 50 + 150 x 0.375 =
    // 106.25 gives 106. The last weight is 0.875, so the end colour itself is not reached.
    const std::uint8_t table[8][3] = {{214, 32, 50},   {219, 59, 68},   {224, 87, 87},   {229, 115, 106},
                                      {234, 143, 125}, {239, 171, 143}, {244, 199, 162}, {249, 227, 181}};
    for (int i = 0; i < 8; ++i) {
        const surfaces::Color c =
            demo::lerpColor(surfaces::Color(0x00D62032u), surfaces::Color(0x00FFFFC8u), static_cast<float>(i) * 0.125f);
        EXPECT_EQ(c.red(), table[i][0]) << i;
        EXPECT_EQ(c.green(), table[i][1]) << i;
        EXPECT_EQ(c.blue(), table[i][2]) << i;
        EXPECT_EQ(c.alpha(), 0) << i;
    }
}

TEST(TitleScene, RaysGrowFor54StepsAndTheFinaleEndsTheScene) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::TitleScene);
    int frames = 0;
    while (rig.demo->values().sceneKind == SceneKind::TitleScene && frames < 5000) {
        rig.frame();
        ++frames;
    }
    ASSERT_EQ(rig.demo->values().sceneKind, SceneKind::SecondSequence);
    // A ray has 4 points after its first frame, and 54 growth steps add one each: 4 + 54 = 58.
    EXPECT_EQ(rig.state().ringPool->stroke(0).points.count(), 58);
    // 100 frames of ring steps (the tick count is large), then 10 s of finale at 60 frames a second.
    EXPECT_NEAR(frames, 101 + 600, 3);
    EXPECT_GT(rig.demo->title().shakeCount, 4);
}

}  // namespace
