/*
 * Checks what startScene changes and what it leaves alone for each kind of scene. Sequences load a
 * fresh record into the playback and settings, the title scene keeps the ones it finds, and a kind
 * outside the enumeration resets just the scene's own values and times. The tests plant values
 * that differ from the defaults before a start, so a field that was reset can be told from one
 * that was not touched.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DemoTestSupport.h"

namespace {

using demo::SceneKind;
using demo_testing::DirectorRig;

TEST(SceneSequencing, SequenceStartAppliesItsRecord) {
    DirectorRig rig;
    // A nonzero value, so that the zero expected below proves the reset.
    rig.clock.sceneElapsed = 1234;
    rig.demo->startScene(SceneKind::SecondSequence);
    const demo::DemoState& s = rig.state();
    EXPECT_EQ(s.playback.frameIndex, 1);
    EXPECT_TRUE(s.playback.parsePending);
    EXPECT_FALSE(s.playback.fileLoaded);
    EXPECT_EQ(s.playback.budgets.frame, 500u);
    EXPECT_EQ(s.playback.budgets.level, (std::array<std::uint32_t, 4>{200, 150, 100, 50}));
    EXPECT_EQ(s.settings.sizeFactor, 1.5f);
    EXPECT_EQ(s.settings.colorFactor, 1.0f);
    EXPECT_EQ(s.settings.minFrameTime, 0u);
    EXPECT_STREQ(s.settings.nameFormat.data(), "tst%02i");
    EXPECT_EQ(s.settings.lastFrame, 88u);
    EXPECT_EQ(rig.clock.sceneElapsed, 0u);
    EXPECT_EQ(s.playback.loadTime, rig.clock.now);
    EXPECT_EQ(rig.demo->values().sceneKind, SceneKind::SecondSequence);
}

TEST(SceneSequencing, EachStartPlaysItsCue) {
    DirectorRig rig;
    demo::DemoState& s = rig.state();
    // It must be playing before the title starts, since the title start lowers this channel's
    // volume to the 0.5 read below.
    rig.demo->playSound(demo::kBackgroundSound);  // the background, as the shell starts it
    rig.demo->startScene(SceneKind::OpeningSequence);
    EXPECT_TRUE(s.channels[demo::kOpeningSound].isPlaying());
    EXPECT_FALSE(s.channels[demo::kTitleLoopSound].isPlaying());

    rig.demo->startScene(SceneKind::TitleScene);
    EXPECT_TRUE(s.channels[demo::kTitleLoopSound].isPlaying());
    float volume = 0.0f;
    ASSERT_EQ(s.channels[demo::kBackgroundSound].getVolume(&volume), sound::Ok);
    EXPECT_EQ(volume, 0.5f);

    // Comparing ids shows that no new play began, whatever state the channel was in.
    const sound::ChannelId before = s.channels[demo::kClosingSound].id();
    rig.demo->startScene(SceneKind::SecondSequence);
    EXPECT_TRUE(demo_testing::samePlay(s.channels[demo::kClosingSound].id(), before));  // no cue at the second sequence's start
    rig.demo->startScene(SceneKind::ClosingSequence);
    EXPECT_TRUE(s.channels[demo::kClosingSound].isPlaying());
    EXPECT_EQ(rig.display.reporter().count(), 0u);
}

TEST(SceneSequencing, TitleSceneKeepsTheOpeningSettings) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::OpeningSequence);
    // The title start must leave this index where the opening sequence stopped, along with the
    // settings.
    rig.state().playback.frameIndex = 58;
    rig.demo->startScene(SceneKind::TitleScene);
    EXPECT_EQ(rig.state().settings.colorFactor, 2.0f);
    EXPECT_EQ(rig.state().settings.lastFrame, 58u);
    EXPECT_EQ(rig.state().playback.frameIndex, 58);
}

TEST(SceneSequencing, UnknownKindChangesOnlyTheSceneValues) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::OpeningSequence);
    demo::DemoState& s = rig.state();
    s.playback.frameIndex = 17;
    s.playback.parsePending = false;
    rig.demo->values().sceneFinished = true;
    rig.demo->values().ringStepCount = 9;
    // The clock moves on between the two starts, so a load time equal to the new reading cannot be
    // left over from the first.
    rig.stepped.step();
    platform::tickFrameClock(rig.clock, platform::tickCount());
    // No scene has this value, so no record is applied and no playback or settings field planted
    // above may change.
    rig.demo->startScene(static_cast<SceneKind>(7));
    EXPECT_EQ(s.playback.frameIndex, 17);
    EXPECT_FALSE(s.playback.parsePending);
    EXPECT_EQ(s.settings.colorFactor, 2.0f);
    EXPECT_EQ(s.playback.loadTime, rig.clock.now);
    EXPECT_FALSE(rig.demo->values().sceneFinished);
    EXPECT_EQ(rig.demo->values().ringStepCount, 0u);
    EXPECT_EQ(rig.clock.sceneElapsed, 0u);
}

TEST(SceneSequencing, StartingAKindAgainRebuildsItsSettings) {
    DirectorRig rig;
    rig.demo->startScene(SceneKind::SecondSequence);
    // Stands for the growth during play; a restart must not carry it over.
    rig.state().settings.colorFactor = 3.7f;
    rig.demo->startScene(SceneKind::SecondSequence);
    EXPECT_EQ(rig.state().settings.colorFactor, 1.0f);
}

TEST(SceneSequencing, BudgetsFollowTheLevelRule) {
    // Being constexpr, the budgets are computed at compile time. Each level gets 50 less than the
    // one before, and the frame budget equals their sum: 200 + 150 + 100 + 50 = 500.
    constexpr strokes::FrameBudgets budgets = strokes::playerBudgets();
    EXPECT_EQ(budgets.level[0], 200u);
    EXPECT_EQ(budgets.level[1], 150u);
    EXPECT_EQ(budgets.level[2], 100u);
    EXPECT_EQ(budgets.level[3], 50u);
    EXPECT_EQ(budgets.frame, 500u);
}

}  // namespace
