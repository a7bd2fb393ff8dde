/*
 * Checks the measuring code against the fixture production: when each text and still is on screen,
 * and which screen pixels belong to a text's letters and surroundings. The timeline and the masks
 * are read separately from the same folder, and both are compared with the list from demoTexts(),
 * whose order gives the index used for the frame counts, the text bits and the masks. A last test
 * reads a folder that does not exist.
 */
#include <gtest/gtest.h>

#include "TextMasks.h"
#include "Timeline.h"
#include "support/RecordingReporter.h"

namespace {

std::string fixtureRoot() { return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures"; }

TEST(Timeline, TheFixtureRunWritesEachTextInItsSceneAndHoldsEveryStill) {
    testing_support::RecordingReporter reporter;
    measure::Timeline timeline;
    std::string error;
    ASSERT_TRUE(measure::readTimeline(fixtureRoot(), 60, &timeline, &error)) << error;
    EXPECT_EQ(reporter.count(), 0u);
    const std::vector<measure::DemoText>& texts = measure::demoTexts();
    std::vector<int> frames(texts.size(), 0);
    // Bit t of f.texts stands for texts[t]. A frame can show several texts, so they are counted
    // separately; the shift of 1u leaves room for at most 32 texts.
    for (const measure::FrameFacts& f : timeline.frames)
        for (std::size_t t = 0; t < texts.size(); ++t)
            if (f.texts & (1u << t)) {
                ++frames[t];
                EXPECT_EQ(f.scene, texts[t].scene) << texts[t].text;
            }
    for (std::size_t t = 0; t < texts.size(); ++t) EXPECT_GT(frames[t], 0) << texts[t].text;
    // The fixture's second sequence has one frame per picture: its texts show for 9 and 19 pictures.
    EXPECT_EQ(frames[2], 9);
    EXPECT_EQ(frames[3], 19);
    EXPECT_EQ(frames[3], frames[4]);
    // Seven stills, each held from its first completion until the next one starts, then the last under the texts.
    ASSERT_EQ(timeline.holds.size(), 8u);
    // Pictures count from 1 while holds count from 0, so holds[0] is picture 1 and holds[6] is
    // picture 7, which holds[7] shows again with the texts.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(timeline.holds[static_cast<std::size_t>(k)].picture, k + 1);
        EXPECT_FALSE(timeline.holds[static_cast<std::size_t>(k)].withTexts);
        EXPECT_GT(timeline.holds[static_cast<std::size_t>(k)].lastFrame, timeline.holds[static_cast<std::size_t>(k)].firstFrame);
    }
    EXPECT_TRUE(timeline.holds[7].withTexts);
    EXPECT_EQ(timeline.holds[7].picture, 7);
    // Strictly greater, so no frame belongs to two holds.
    for (std::size_t k = 1; k < timeline.holds.size(); ++k)
        EXPECT_GT(timeline.holds[k].firstFrame, timeline.holds[k - 1].lastFrame);
}

TEST(TextMasks, EveryTextHasLettersAtItsPenAndARingAroundThem) {
    std::vector<measure::TextMask> masks;
    std::string error;
    ASSERT_TRUE(measure::makeTextMasks(fixtureRoot(), &masks, &error)) << error;
    const std::vector<measure::DemoText>& texts = measure::demoTexts();
    ASSERT_EQ(masks.size(), texts.size());
    for (std::size_t t = 0; t < texts.size(); ++t) {
        ASSERT_FALSE(masks[t].letters.empty()) << texts[t].text;
        ASSERT_FALSE(masks[t].around.empty()) << texts[t].text;
        // The letters start at the pen and lie on its line (screen: canvas x 2, y 3).
        std::uint32_t left = 1024, top = 768;
        // A mask entry is y * 1024 + x on a 1024 x 768 screen. Starting from the screen's size,
        // which no pixel reaches, lets the first letter pixel replace both values.
        for (std::uint32_t p : masks[t].letters) left = std::min(left, p % 1024), top = std::min(top, p / 1024);
        // Halving brings screen x back to canvas units. The tolerance grows with the text: at size
        // 2 the leftmost letter pixel may lie up to 6 canvas pixels from the pen.
        EXPECT_NEAR(left / 2.0, texts[t].x, 3.0 * texts[t].size) << texts[t].text;
        EXPECT_NEAR(top / 3.0, texts[t].y, 3.0 * texts[t].size) << texts[t].text;
    }
}

TEST(Timeline, AFolderWithoutAProductionIsReported) {
    testing_support::RecordingReporter reporter;
    measure::Timeline timeline;
    std::string error;
    EXPECT_FALSE(measure::readTimeline("/nonexistent-tessary-folder", 60, &timeline, &error));
    // The message has to name the folder, so that a mistyped path can be recognised from the error
    // alone.
    EXPECT_NE(error.find("/nonexistent-tessary-folder"), std::string::npos) << error;
}

}  // namespace
