#include "StrokePacing.h"

#include <algorithm>
#include <cmath>

#include "PictureFramer.h"
#include "paint/Playback.h"

namespace assets {

strokes::StrokeRecord restStroke() { return {surfaces::Color(0xFF000000u), {{0.0f, 0.0f}}}; }

void spreadFinestLevel(paint::PictureStrokes* strokes, int frames) {
    const int limit = strokes::kMaxStrokesPerSet;
    frames = std::min(frames, (limit + paint::kFrameBudget[2] - 1) / paint::kFrameBudget[2]);
    const std::array<int, 3> counts = paint::strokeCounts(*strokes);
    if (paint::framesToComplete(counts) >= frames) return;
    // The frames the coarser levels paint in keep their level-1 strokes as they are.
    const int coarse = std::max((counts[0] + paint::kFrameBudget[0] - 1) / paint::kFrameBudget[0],
                                (counts[1] + paint::kFrameBudget[1] - 1) / paint::kFrameBudget[1]);
    const std::size_t kept = std::min<std::size_t>((*strokes)[2].size(), std::size_t(coarse) * paint::kFrameBudget[2]);
    strokes::StrokeSet paced((*strokes)[2].begin(), (*strokes)[2].begin() + static_cast<long>(kept));
    paced.resize(std::size_t(coarse) * paint::kFrameBudget[2], restStroke());
    // The rest, spread evenly over the remaining frames: frame f gets the strokes from f x n / m to (f + 1) x n / m.
    const std::size_t rest = (*strokes)[2].size() - kept;
    const int remaining = frames - coarse;
    for (int f = 0; f < remaining; ++f) {
        const std::size_t from = kept + rest * std::size_t(f) / std::size_t(remaining);
        const std::size_t to = kept + rest * std::size_t(f + 1) / std::size_t(remaining);
        for (std::size_t k = from; k < to; ++k) paced.push_back((*strokes)[2][k]);
        // Every frame but the last is filled to its budget, so the next frame's strokes start on time.
        if (f + 1 < remaining) paced.resize(std::size_t(coarse + f + 1) * paint::kFrameBudget[2], restStroke());
    }
    // A last frame with nothing of its own still needs a stroke to take its time.
    if (paced.size() <= std::size_t(frames - 1) * paint::kFrameBudget[2]) paced.push_back(restStroke());
    if (static_cast<int>(paced.size()) > limit) paced.resize(static_cast<std::size_t>(limit));
    (*strokes)[2] = std::move(paced);
}

std::vector<std::vector<float>> sweepBands(int bands) {
    // Bands from left to right, leaning like a brush's sweep (the top a little ahead of the bottom), each an equal
    // step of the way across.
    constexpr double kLean = 0.2;
    std::vector<std::vector<float>> out(static_cast<std::size_t>(bands),
                                        std::vector<float>(std::size_t(kCanvasWidth) * kCanvasHeight, 0.0f));
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            const double along = ((x + 0.5) / kCanvasWidth * (1.0 - kLean) + kLean * (y + 0.5) / kCanvasHeight);
            const int band = std::min(bands - 1, static_cast<int>(along * bands));
            out[static_cast<std::size_t>(band)][std::size_t(y) * kCanvasWidth + std::size_t(x)] = 1.0f;
        }
    return out;
}

paint::PaintedPicture paintInBands(const paint::Painter& painter, const paint::Image& picture,
                                   const paint::PaintedPicture* previous, int bands) {
    const std::vector<std::vector<float>> masks = sweepBands(bands);
    // What the bands paint over: the previous picture's canvas, compared with the previous picture (so that only
    // what differs is painted), the canvas growing band by band.
    paint::PaintedPicture over;
    if (previous) over = *previous;
    paint::PaintedPicture result;
    std::array<std::vector<strokes::StrokeSet>, 3> perBand;
    for (int b = 0; b < bands; ++b) {
        paint::PaintedPicture band = painter.paintPicture(picture, previous || b > 0 ? &over : nullptr,
                                                          &masks[static_cast<std::size_t>(b)]);
        for (std::size_t level = 0; level < 3; ++level) perBand[level].push_back(std::move(band.strokes[level]));
        over.canvas = band.canvas;
        if (!previous) over.target = paint::Image(band.target.width, band.target.height);  // all of it differs
        result.canvas = std::move(band.canvas);
        result.picture = std::move(band.picture);
        result.target = std::move(band.target);
    }
    // Band b plays in frame b: each level's strokes of a band, then rests up to the level's budget, up to the
    // last band that has strokes of that level.
    for (std::size_t level = 0; level < 3; ++level) {
        int lastUsed = -1;
        for (int b = 0; b < bands; ++b)
            if (!perBand[level][static_cast<std::size_t>(b)].empty()) lastUsed = b;
        strokes::StrokeSet& set = result.strokes[level];
        for (int b = 0; b <= lastUsed; ++b) {
            for (strokes::StrokeRecord& r : perBand[level][static_cast<std::size_t>(b)]) set.push_back(std::move(r));
            if (b < lastUsed) set.resize(std::size_t(b + 1) * std::size_t(paint::kFrameBudget[level]), restStroke());
        }
        if (static_cast<int>(set.size()) > strokes::kMaxStrokesPerSet) set.resize(strokes::kMaxStrokesPerSet);
    }
    return result;
}

}  // namespace assets
