// The painter as the asset build and the command line use it: what it paints, the player's limits, paint-over,
// and how the two methods compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PaintFixtures.h"
#include "paint/Painter.h"
#include "paint/Playback.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePool.h"
#include "support/RecordingDisplay.h"

namespace {

using paint::Image;
using paint::Method;
using paint::Painter;
using paint::PaintedPicture;
using paint::Target;
using paint_test::flatPaperData;
using paint_test::quickOptions;
using paint_test::shapesPicture;

// Per channel level differences between two images, sorted.
std::vector<float> sortedDifferences(const Image& a, const Image& b) {
    // Sized from `a` alone: both images must have the same dimensions, or the loop reads past the
    // end of `b`.
    std::vector<float> d(a.rgb.size());
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = std::abs(a.rgb[i] - b.rgb[i]);
    std::sort(d.begin(), d.end());
    return d;
}

// Expects ascending input that is not empty. A canvas picture has 512 x 256 x 3 = 393216 values,
// so a share of 0.5 reads index 196608. A share of 1 would point one past the end, which the min
// brings back to the last value.
float percentile(const std::vector<float>& sorted, double share) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * double(sorted.size())))];
}

TEST(Painter, FileParsesInThePlayerWithinItsLimits) {
    const paint::PaintData data = flatPaperData();
    for (const Method method : {Method::Optimized, Method::Classic}) {
        const Painter painter(quickOptions(method), data);
        const PaintedPicture painted = painter.paintPicture(shapesPicture());
        const std::vector<std::uint8_t> bytes =
            strokes::encodeStrokeFile(painted.strokes[0], painted.strokes[1], painted.strokes[2]);
        // The size the picture reports for itself must agree with the real encoding, or size
        // limits worked out from bytes() would be wrong.
        EXPECT_EQ(bytes.size(), painted.bytes());
        // The player's parser is given one block of this fixed size further down, so the whole
        // file has to fit in it.
        EXPECT_LT(bytes.size(), strokes::kStrokeBlockSize);

        // The strict reader gives back exactly what was painted.
        strokes::StrokeSet sets[3];
        std::string error;
        ASSERT_TRUE(strokes::decodeStrokeFile(bytes.data(), bytes.size(), sets, &error)) << error;
        for (int s = 0; s < 3; ++s) {
            ASSERT_EQ(sets[s].size(), painted.strokes[std::size_t(s)].size());
            // The budget holds for each level by itself (40, 150 and 300), not just for the sum.
            EXPECT_LE(static_cast<int>(sets[s].size()), quickOptions().maxStrokes[std::size_t(s)]);
            for (std::size_t k = 0; k < sets[s].size(); ++k) {
                // Colours and point counts are compared here, not the coordinates of the points.
                EXPECT_EQ(sets[s][k].color.value, painted.strokes[std::size_t(s)][k].color.value);
                ASSERT_EQ(sets[s][k].points.size(), painted.strokes[std::size_t(s)][k].points.size());
                // A single point has no direction or length, so a stroke needs two at least.
                EXPECT_GE(sets[s][k].points.size(), 2u);
            }
        }
        // And the player's own parser reads it without a report.
        testing_support::RecordingDisplay display;
        // The file is put at the start of a full block with zeros behind it, and the reader is
        // told the size of the block, not of the file. The parser must therefore find the end of
        // the strokes from the data itself.
        std::vector<std::uint8_t> block(strokes::kStrokeBlockSize, 0);
        std::copy(bytes.begin(), bytes.end(), block.begin());
        strokes::MemoryReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        int strokes = 0;
        // One reader serves all three levels, each call going on where the last one stopped, while
        // every level gets a fresh pool. A miscounted set would thus also upset the levels after
        // it.
        for (int level = 0; level < 3; ++level) {
            strokes::StrokePool pool(3000);
            pool.readStrokeSet(reader);
            // A pool may hold empty strokes, so they are left out of the count.
            for (int k = 0; k < pool.size(); ++k) strokes += pool.stroke(k).empty() ? 0 : 1;
        }
        EXPECT_EQ(strokes, static_cast<int>(painted.strokes[0].size() + painted.strokes[1].size() +
                                             painted.strokes[2].size()));
        // The display is not handed to the pool or the reader; it is here for its reporter, whose
        // count must still be zero after the parse.
        EXPECT_EQ(display.reporter().count(), 0u);
        // Without this, a painter that painted nothing would pass every comparison above.
        EXPECT_GT(strokes, 20);
    }
}

TEST(Painter, FlatColourComesOutWithinAFewLevelsOnCanvasAndScreen) {
    // Over paper of level 225 the screen shows nothing darker than 225 - 225^2 / 1020 = 175.4: a colour it
    // can show.
    const paint::PaintData data = flatPaperData(225.0f);
    Image picture(paint::kCanvasWidth, paint::kCanvasHeight);
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        // All three levels lie above the 175.4 limit, the closest being blue at 185, so the same
        // picture can be asked for on the canvas and on the screen.
        picture.rgb[i] = 214.0f;
        picture.rgb[i + 1] = 200.0f;
        picture.rgb[i + 2] = 185.0f;
    }
    for (const Target target : {Target::Canvas, Target::Screen}) {
        const Painter painter(quickOptions(Method::Optimized, target), data);
        const PaintedPicture painted = painter.paintPicture(picture);
        // The canvas is held against the target the painter worked out for it, and the screen
        // against the picture itself. With Target::Screen these are two different aims.
        const std::vector<float> canvas = sortedDifferences(paint::canvasColors(painted.canvas), painted.target);
        const std::vector<float> screen = sortedDifferences(painter.screenOf(painted.canvas), picture);
        // The stricter median check goes to the side the painter was aiming at.
        const auto& shown = target == Target::Canvas ? canvas : screen;
        EXPECT_LE(percentile(shown, 0.5), 2.0f) << (target == Target::Canvas ? "canvas" : "screen");
        // This leaves one value in a hundred free, about 3900 of 393216, so a few badly covered
        // spots do not fail the test.
        EXPECT_LE(percentile(shown, 0.99), 5.0f) << (target == Target::Canvas ? "canvas" : "screen");
        // Targeting the screen, the canvas itself matches its own target as closely.
        EXPECT_LE(percentile(canvas, 0.99), 5.0f);
    }
}

TEST(Painter, OptimizedBeatsClassicAtEqualStrokeCounts) {
    const paint::PaintData data = flatPaperData();
    const Painter classic(quickOptions(Method::Classic), data);
    // The classic painting has to come first, because the strokes it really used become the budget
    // of the other method. Giving both the same quickOptions would let the optimized one win
    // merely by using more of them.
    const PaintedPicture baseline = classic.paintPicture(shapesPicture());
    paint::PainterOptions options = quickOptions(Method::Optimized);
    options.maxStrokes = paint::strokeCounts(baseline.strokes);
    const Painter optimized(options, data);
    const PaintedPicture better = optimized.paintPicture(shapesPicture());
    const std::array<int, 3> counts = paint::strokeCounts(better.strokes);
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_LE(counts[i], options.maxStrokes[i]);
    // A lead of 2 dB means a mean squared error about 1.6 times smaller, since 10^0.2 = 1.58.
    EXPECT_GT(optimized.canvasPsnr(better), classic.canvasPsnr(baseline) + 2.0)
        << "classic " << classic.canvasPsnr(baseline) << " dB, optimized " << optimized.canvasPsnr(better) << " dB";
}

TEST(Painter, PaintingOverAnUnchangedPictureAddsNothing) {
    const paint::PaintData data = flatPaperData();
    for (const Method method : {Method::Optimized, Method::Classic}) {
        const Painter painter(quickOptions(method, Target::Screen), data);
        const PaintedPicture first = painter.paintPicture(shapesPicture());
        // With `first` as the previous picture, painting starts from its canvas. The picture asked
        // for is the same, so next to nothing should be left to do.
        const PaintedPicture again = painter.paintPicture(shapesPicture(), &first);
        const std::array<int, 3> counts = paint::strokeCounts(again.strokes);
        EXPECT_LE(counts[0] + counts[1] + counts[2], 2) << (method == Method::Classic ? "classic" : "optimized");
        EXPECT_EQ(again.canvas.bgra.size(), first.canvas.bgra.size());
    }
}

TEST(Painter, PaintingOverPaintsOnlyWhereThePictureChanged) {
    const paint::PaintData data = flatPaperData();
    const Painter painter(quickOptions(), data);
    const PaintedPicture first = painter.paintPicture(shapesPicture());
    Image moved = shapesPicture();
    // The change covers x 380 to 479 and y 180 to 229, well away from the top left corner that is
    // compared below.
    for (int y = 180; y < 230; ++y)
        for (int x = 380; x < 480; ++x) {
            float* p = moved.at(x, y);
            p[0] = 30.0f, p[1] = 140.0f, p[2] = 40.0f;
        }
    const PaintedPicture second = painter.paintPicture(moved, &first);
    int strokes = 0;
    for (const strokes::StrokeSet& set : second.strokes)
        for (const strokes::StrokeRecord& record : set) {
            ++strokes;
            for (const strokes::FilePoint& p : record.points) {
                // The bounds are the left and top edges of the change, less 8 pixels of slack.
                EXPECT_GE(p.x, 380.0f - 8.0f);
                EXPECT_GE(p.y, 180.0f - 8.0f);
            }
        }
    // The loop above proves nothing when there are no strokes, so at least one is required.
    EXPECT_GT(strokes, 0);
    // Far from the change the canvas is the first picture's, pixel for pixel.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            // Four bytes a pixel in rows of 512; adding 1 picks green, which stands in for the
            // whole pixel.
            const std::size_t i = (std::size_t(y) * 512 + std::size_t(x)) * 4;
            ASSERT_EQ(second.canvas.bgra[i + 1], first.canvas.bgra[i + 1]) << x << "," << y;
        }
    // 20 dB is a root mean square error of a tenth of the peak level, a loose check that the
    // change was really painted.
    EXPECT_GT(painter.canvasPsnr(second), 20.0);
}

TEST(Painter, ARegionKeepsTheStrokesToItsPart) {
    // The right half only, painted fresh and painted over a first picture: strokes start there, and where the
    // region is not set the canvas keeps what it had (nothing, or the first picture).
    const paint::PaintData data = flatPaperData();
    const Painter painter(quickOptions(), data);
    // The region holds one float for each canvas pixel, row by row: 0 keeps paint out and 1 lets
    // it in.
    std::vector<float> right(std::size_t(512) * 256, 0.0f);
    for (int y = 0; y < 256; ++y)
        for (int x = 256; x < 512; ++x) right[std::size_t(y) * 512 + std::size_t(x)] = 1.0f;
    const PaintedPicture first = painter.paintPicture(shapesPicture());
    Image other = shapesPicture();
    // Inverting moves the green of every pixel by at least 45 levels (150 becomes 105), so the
    // left half would need paint too if the region did not hold it back.
    for (float& v : other.rgb) v = 255.0f - v;
    // The cast gives both entries of the list the same type, without which the loop's type could
    // not be deduced.
    for (const PaintedPicture* previous : {static_cast<const PaintedPicture*>(nullptr), &first}) {
        const PaintedPicture part = painter.paintPicture(other, previous, &right);
        int strokes = 0;
        for (const strokes::StrokeSet& set : part.strokes)
            for (const strokes::StrokeRecord& record : set) {
                ++strokes;
                // A stroke grows only over the region; its seed may sit a segment short of a grown stroke's end.
                for (const strokes::FilePoint& p : record.points) EXPECT_GE(p.x, 256.0f - 12.0f);
            }
        EXPECT_GT(strokes, 0);
        // Far left of the region the canvas is what the painting started from.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 180; ++x) {
                // Stopping at x = 180 leaves 76 pixels between the compared part and the region's
                // edge at 256, room for the width of strokes that lean over it. With no previous
                // picture the expected green is 0, as a fresh canvas is black.
                const std::size_t i = (std::size_t(y) * 512 + std::size_t(x)) * 4;
                ASSERT_EQ(part.canvas.bgra[i + 1], previous ? first.canvas.bgra[i + 1] : 0) << x << "," << y;
            }
    }
}

TEST(Painter, WhatPaintCannotReachIsNotPaintedAgainAndAgain) {
    // A brush of level 251 keeps a tenth of it in every stamp: black paint leaves 0.0981 x 251 = 24.6, which the
    // canvas rounds to 25. A canvas already at 25 under a black picture can only stay as it is, however much
    // closer to black 24.6 would seem.
    paint::PaintData data = flatPaperData();
    // Just the three colour bytes change. The fourth, alpha, stays as loaded and keeps the soft
    // shape of the brush.
    for (std::size_t i = 0; i < data.brush.rgba.size(); i += 4)
        data.brush.rgba[i] = data.brush.rgba[i + 1] = data.brush.rgba[i + 2] = 251;
    const Painter painter(quickOptions(Method::Optimized, Target::Canvas), data);
    // Built by hand rather than painted, so that the canvas holds exactly level 25 everywhere. Its
    // target is white while the next picture is black, so no part can be skipped as unchanged.
    PaintedPicture previous;
    previous.target = Image(paint::kCanvasWidth, paint::kCanvasHeight, 255.0f);  // so that all of it is new
    for (std::size_t i = 0; i < previous.canvas.bgra.size(); i += 4)
        previous.canvas.bgra[i] = previous.canvas.bgra[i + 1] = previous.canvas.bgra[i + 2] = 25;
    const PaintedPicture black = painter.paintPicture(Image(paint::kCanvasWidth, paint::kCanvasHeight, 0.0f), &previous);
    const std::array<int, 3> counts = paint::strokeCounts(black.strokes);
    EXPECT_LE(counts[0] + counts[1] + counts[2], 2);
    // An exact comparison: even a stroke within the allowance of two must leave the level at 25.
    for (std::size_t i = 0; i < black.canvas.bgra.size(); i += 4)
        ASSERT_EQ(black.canvas.bgra[i + 1], 25) << i / 4;
    // Nor on a fresh canvas, already black.
    const PaintedPicture fresh = painter.paintPicture(Image(paint::kCanvasWidth, paint::kCanvasHeight, 0.0f));
    const std::array<int, 3> freshCounts = paint::strokeCounts(fresh.strokes);
    EXPECT_EQ(freshCounts[0] + freshCounts[1] + freshCounts[2], 0);
}

TEST(Painter, SameSeedSameStrokesWhateverTheThreads) {
    const paint::PaintData data = flatPaperData();
    paint::PainterOptions one = quickOptions(), four = quickOptions(), other = quickOptions();
    // `one` and `four` differ in nothing but the thread count, and `other` in nothing but the
    // seed.
    one.threads = 1;
    four.threads = 4;
    other.seed = 99;
    const PaintedPicture a = Painter(one, data).paintPicture(shapesPicture());
    const PaintedPicture b = Painter(four, data).paintPicture(shapesPicture());
    const PaintedPicture c = Painter(other, data).paintPicture(shapesPicture());
    // Encoding puts order, colours and points into one string of bytes, so a single comparison
    // covers them all.
    const auto bytes = [](const PaintedPicture& p) {
        return strokes::encodeStrokeFile(p.strokes[0], p.strokes[1], p.strokes[2]);
    };
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_EQ(a.canvas.bgra, b.canvas.bgra);
    // Shows that the seed has an effect; otherwise the equalities above would also hold for a
    // painter that ignored it.
    EXPECT_NE(bytes(a), bytes(c));
}

TEST(Painter, FramesPerPictureCapsEveryLevel) {
    const paint::PaintData data = flatPaperData();
    for (const Method method : {Method::Optimized, Method::Classic}) {
        paint::PainterOptions options = quickOptions(method);
        // Set far above what one frame can take, so that the frame limit is what decides the
        // counts.
        options.maxStrokes = {2999, 2999, 2999};
        options.framesPerPicture = 1;
        const PaintedPicture painted = Painter(options, data).paintPicture(shapesPicture());
        const std::array<int, 3> counts = paint::strokeCounts(painted.strokes);
        // One frame allows 50, 100 and 150 strokes for the three levels in their order. Each level
        // is capped by its own number, and filling one must not lend strokes to another.
        EXPECT_LE(counts[0], 50);
        EXPECT_LE(counts[1], 100);
        EXPECT_LE(counts[2], 150);
        EXPECT_EQ(painted.frames(), 1);
    }
}

}  // namespace
