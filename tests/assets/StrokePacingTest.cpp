/*
 * Checks the order and timing of strokes: which frame each one is played in, and that pacing
 * changes nothing else. Frames are implied by position, since stroke k of a level plays in frame k
 * divided by that level's frame budget, so one-point records serve as rests that push later
 * strokes back. The first tests pace made-up pictures whose strokes are numbered by colour. The
 * later ones check the masks that split a canvas into bands, then paint a picture band by band and
 * replay its strokes to compare the canvases.
 */
#include <gtest/gtest.h>

#include "StrokePacing.h"
#include "paint/PaintFixtures.h"
#include "paint/Playback.h"
#include "paint/SimulatedCanvas.h"

namespace {

using paint::kFrameBudget;

// A rest takes up a slot in its frame like any stroke, so every count of real strokes below has to
// leave rests out.
bool isRest(const strokes::StrokeRecord& r) { return r.points.size() == 1; }

// A stroke of two points whose colour numbers it, so that order can be followed.
strokes::StrokeRecord numbered(int n) {
    // The number sits in the low 24 bits under a full alpha byte, so colours stay distinct as long
    // as n is below 2^24.
    return {surfaces::Color(0xFF000000u | static_cast<std::uint32_t>(n)), {{1.0f, 1.0f}, {5.0f, 5.0f}}};
}

// Levels run from coarsest to finest, and the numbering carries on from one to the next, so a
// colour is unique in the whole picture and a stroke that changed level would show.
paint::PictureStrokes picture(int l3, int l2, int l1) {
    paint::PictureStrokes s;
    int n = 0;
    for (int i = 0; i < l3; ++i) s[0].push_back(numbered(n++));
    for (int i = 0; i < l2; ++i) s[1].push_back(numbered(n++));
    for (int i = 0; i < l1; ++i) s[2].push_back(numbered(n++));
    return s;
}

TEST(StrokePacing, RestsSpreadTheFinestStrokesOverTheFramesAskedFor) {
    // The cases cover no coarse strokes, coarse strokes that take up several frames, no strokes at
    // all (the frames asked for must still be filled) and fewer strokes than frames.
    const struct {
        int l3, l2, l1, frames;
    } cases[] = {{0, 0, 400, 20}, {60, 150, 300, 10}, {0, 120, 1000, 20}, {0, 0, 0, 5}, {0, 0, 7, 20}};
    for (const auto& c : cases) {
        const paint::PictureStrokes before = picture(c.l3, c.l2, c.l1);
        paint::PictureStrokes paced = before;
        assets::spreadFinestLevel(&paced, c.frames);
        const std::string label = std::to_string(c.l3) + "/" + std::to_string(c.l2) + "/" + std::to_string(c.l1);
        EXPECT_EQ(paint::framesToComplete(paint::strokeCounts(paced)), c.frames) << label;
        EXPECT_EQ(paced[0].size(), before[0].size()) << label;
        EXPECT_EQ(paced[1].size(), before[1].size()) << label;
        // The finest strokes keep their order, and those that share a frame with coarser strokes keep their frame.
        const std::size_t coarseFrames = std::max((before[0].size() + 49) / 50, (before[1].size() + 99) / 100);
        // Counts the real strokes met so far, which makes it the index in the unpaced picture of
        // the stroke expected next; rests advance k but not next.
        std::size_t next = 0;
        for (std::size_t k = 0; k < paced[2].size(); ++k) {
            if (isRest(paced[2][k])) continue;
            ASSERT_LT(next, before[2].size()) << label;
            EXPECT_EQ(paced[2][k].color.value, before[2][next].color.value) << label << " stroke " << k;
            // For 60 and 150 coarse strokes, coarseFrames is the larger of (60 + 49) / 50 = 2 and
            // (150 + 99) / 100 = 2. Fine strokes in those two frames must keep their very index,
            // so no rest may come before them.
            if (next < coarseFrames * kFrameBudget[2]) {
                EXPECT_EQ(k, next) << label;
            }
            ++next;
        }
        EXPECT_EQ(next, before[2].size()) << label;
        // Spread: no frame after the coarser levels holds more than its share and one more.
        if (before[2].size() > coarseFrames * kFrameBudget[2]) {
            const std::size_t rest = before[2].size() - coarseFrames * kFrameBudget[2];
            // 400 strokes over 20 free frames give 400 / 20 + 1 = 21, and 7 strokes give 7 / 20 +
            // 1 = 1. A case must ask for more frames than the coarse levels use, because the
            // difference is the divisor.
            const std::size_t share = rest / (c.frames - coarseFrames) + 1;
            for (std::size_t f = coarseFrames; f < static_cast<std::size_t>(c.frames); ++f) {
                std::size_t real = 0;
                // The last frame may be only partly filled, so the end is cut to the strokes there
                // are.
                for (std::size_t k = f * kFrameBudget[2]; k < std::min(paced[2].size(), (f + 1) * kFrameBudget[2]); ++k)
                    real += isRest(paced[2][k]) ? 0 : 1;
                EXPECT_LE(real, share) << label << " frame " << f;
            }
        }
    }
}

TEST(StrokePacing, APictureSlowEnoughAlreadyIsLeftAlone) {
    const paint::PictureStrokes before = picture(10, 20, 2999);
    paint::PictureStrokes paced = before;
    assets::spreadFinestLevel(&paced, 20);
    // An equal size shows that no rest was added, and the equal colours below that nothing was
    // moved.
    EXPECT_EQ(paced[2].size(), before[2].size());
    for (std::size_t k = 0; k < paced[2].size(); ++k) ASSERT_EQ(paced[2][k].color.value, before[2][k].color.value);
}

TEST(StrokePacing, BandsCoverTheCanvasOnceInOrderFromLeftToRight) {
    const std::vector<std::vector<float>> bands = assets::sweepBands(5);
    ASSERT_EQ(bands.size(), 5u);
    // A band holds one weight per pixel of a 512 x 256 canvas, row by row. The weights of a pixel
    // must add up to exactly 1, with no tolerance, so no pixel is left out or counted twice.
    for (std::size_t i = 0; i < bands[0].size(); ++i) {
        float sum = 0.0f;
        for (const auto& b : bands) sum += b[i];
        ASSERT_EQ(sum, 1.0f) << i;
    }
    // The top-left corner is painted first, the bottom-right corner last.
    EXPECT_EQ(bands[0][0], 1.0f);
    EXPECT_EQ(bands[4][std::size_t(255) * 512 + 511], 1.0f);
}

TEST(StrokePacing, AStillInBandsPlaysEachBandInItsFrameAndShowsWhatWasSimulated) {
    const paint::PaintData data = paint_test::flatPaperData();
    paint::PainterOptions options = paint_test::quickOptions();
    options.framesPerPicture = 1;
    // No level may have more strokes than one frame plays; otherwise a band would run over into
    // the next frame and the division by the budget below would name the wrong band.
    options.maxStrokes = {kFrameBudget[0], kFrameBudget[1], kFrameBudget[2] - 1};
    const paint::Painter painter(options, data);
    constexpr int kBands = 4;
    const paint::PaintedPicture still = assets::paintInBands(painter, paint_test::shapesPicture(), nullptr, kBands);
    const std::vector<std::vector<float>> bands = assets::sweepBands(kBands);
    EXPECT_LE(paint::framesToComplete(paint::strokeCounts(still.strokes)), kBands);
    int painted = 0;
    for (std::size_t level = 0; level < 3; ++level)
        for (std::size_t k = 0; k < still.strokes[level].size(); ++k) {
            const strokes::StrokeRecord& r = still.strokes[level][k];
            if (isRest(r)) continue;
            ++painted;
            // Its frame is its band: the stroke grew from a seed inside that band.
            const std::size_t band = k / static_cast<std::size_t>(kFrameBudget[level]);
            ASSERT_LT(band, bands.size());
            bool inside = false;
            for (const strokes::FilePoint& p : r.points) {
                // Points may lie off the canvas, so they are clamped to its edge before they index
                // the mask.
                const int x = std::clamp(static_cast<int>(p.x), 0, 511), y = std::clamp(static_cast<int>(p.y), 0, 255);
                // One point inside is enough, as a stroke may run on into a neighbouring band.
                inside = inside || bands[band][std::size_t(y) * 512 + std::size_t(x)] > 0.0f;
            }
            EXPECT_TRUE(inside) << "level " << paint::kLevels[level] << " stroke " << k << " is not in band " << band;
        }
    // Without this, a picture of nothing but rests would pass the loop above.
    EXPECT_GT(painted, 0);
    // Played as the player plays them, the strokes leave the canvas the bands were painted on.
    paint::SimulatedCanvas canvas(data.brush);
    // The replay needs the brush, colour factor and size factor the painter had, because the
    // canvases are compared byte for byte.
    const paint::PaintColors colors(data.brush.meanColor(), options.colorFactor);
    paint::playStrokes(still.strokes, options.sizeFactor, colors, canvas, 2);
    EXPECT_TRUE(canvas.pixels().bgra == still.canvas.bgra);
}

}  // namespace
