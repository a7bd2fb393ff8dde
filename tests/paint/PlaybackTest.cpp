// The player's schedule as the painter simulates it: frames per picture, and levels painted side by side.

#include <gtest/gtest.h>

#include "PaintFixtures.h"
#include "paint/Playback.h"
#include "paint/SimulatedCanvas.h"

namespace {

TEST(Playback, FramesFollowTheBusiestLevel) {
    struct Case {
        std::array<int, 3> counts;
        int frames;
    };
    const Case cases[] = {{{0, 0, 0}, 1},     {{50, 100, 150}, 1}, {{51, 0, 0}, 2},      {{0, 101, 0}, 2},
                          {{0, 0, 151}, 2},    {{120, 0, 0}, 3},    {{2999, 2999, 2999}, 60}, {{10, 2999, 2999}, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(paint::framesToComplete(c.counts), c.frames) << c.counts[0] << " " << c.counts[1] << " " << c.counts[2];
}

TEST(Playback, AFrameLaterCoarseStrokeCoversAnEarlierFineOne) {
    const paint::PaintData data = paint_test::flatPaperData();
    const paint::PaintColors colors(data.brush.meanColor(), 1.0f);
    // Level 3: 50 strokes far away, then a red one over (100, 100) in the second frame. Level 1: a blue one
    // there in the first frame.
    paint::PictureStrokes strokes;
    const strokes::StrokeRecord away{surfaces::Color::fromBytes(0, 255, 0, 255), {{450, 200}, {452, 200}}};
    strokes[0].assign(50, away);
    strokes[0].push_back({surfaces::Color::fromBytes(255, 0, 0, 255), {{100, 100}, {102, 100}}});
    strokes[2].push_back({surfaces::Color::fromBytes(0, 0, 255, 255), {{100, 100}, {101, 100}}});
    paint::SimulatedCanvas canvas(data.brush);
    paint::playStrokes(strokes, 1.0f, colors, canvas);
    const std::uint8_t* p = &canvas.pixels().bgra[(100 * 512 + 100) * 4];
    EXPECT_GT(p[2], 200) << "red on top";
    EXPECT_LT(p[0], 60) << "the blue beneath";

    // Within one frame the fine level comes last.
    strokes[0].erase(strokes[0].begin(), strokes[0].begin() + 50);
    paint::SimulatedCanvas same(data.brush);
    paint::playStrokes(strokes, 1.0f, colors, same);
    const std::uint8_t* q = &same.pixels().bgra[(100 * 512 + 100) * 4];
    EXPECT_GT(q[0], 200) << "blue on top";
}

TEST(Playback, FileBytesCountEveryRecord) {
    paint::PictureStrokes strokes;
    EXPECT_EQ(paint::fileBytes(strokes), 12u);
    strokes[1].push_back({surfaces::Color(), {{1, 2}, {3, 4}, {5, 6}}});
    strokes[2].push_back({surfaces::Color(), {{1, 2}}});
    EXPECT_EQ(paint::fileBytes(strokes), 12u + 8 + 24 + 8 + 8);
}

}  // namespace
