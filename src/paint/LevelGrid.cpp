/*
 * Averages the target and the canvas into square cells, derives an edge direction for each cell
 * from the target, and keeps a map of the error left around each cell. The constructor fills
 * everything from whole images; the target, paintable and direction arrays then stay fixed. After
 * painting, refreshCanvas re-averages the touched cells and hands the same half-open cell
 * rectangle to updateError and then updatePotential, so the potential follows the canvas without a
 * full rebuild.
 */
#include "paint/LevelGrid.h"

#include <algorithm>
#include <cmath>

namespace paint {

// Sums along rows first, then sums those results down columns, so the cost per cell does not grow
// with the radius. Width and height must be at least 1, since the clamps need a last valid index.
std::vector<float> boxSum(const std::vector<float>& values, int width, int height, int radius) {
    std::vector<float> across(values.size()), out(values.size());
    for (int y = 0; y < height; ++y) {
        const float* row = &values[std::size_t(y) * std::size_t(width)];
        float* dst = &across[std::size_t(y) * std::size_t(width)];
        double sum = 0.0;
        for (int x = -radius; x <= radius; ++x) sum += row[std::clamp(x, 0, width - 1)];
        for (int x = 0; x < width; ++x) {
            dst[x] = static_cast<float>(sum);
            // Slides the window one cell: the entering value is added and the leaving one removed.
            // Edge cells count again for each position outside the grid: with radius 1, x = 0
            // holds row[0] twice plus row[1], and the step to x = 1 adds row[2] and drops one
            // row[0].
            sum += row[std::min(x + radius + 1, width - 1)] - row[std::max(x - radius, 0)];
        }
    }
    for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        for (int y = -radius; y <= radius; ++y) sum += across[std::size_t(std::clamp(y, 0, height - 1)) * width + x];
        for (int y = 0; y < height; ++y) {
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = static_cast<float>(sum);
            sum += across[std::size_t(std::min(y + radius + 1, height - 1)) * width + x] -
                   across[std::size_t(std::max(y - radius, 0)) * width + x];
        }
    }
    return out;
}

namespace {

// Cell means of an image over scale x scale blocks.
std::vector<float> cellMeans(const Image& image, int scale, int width, int height) {
    std::vector<float> out(std::size_t(width) * std::size_t(height) * 3, 0.0f);
    const float share = 1.0f / float(scale * scale);
    // Only whole cells are read: a 10-pixel row at scale 4 has 2 cells, and its last 2 pixels
    // belong to none.
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x) {
            const float* p = image.at(x, y);
            float* d = &out[(std::size_t(y / scale) * std::size_t(width) + std::size_t(x / scale)) * 3];
            for (int c = 0; c < 3; ++c) d[c] += p[c] * share;
        }
    return out;
}

}  // namespace

// The canvas must be at least as large as the target, because the grid size comes from the target
// alone. The scale is settled first, as the width and height are divided by it.
LevelGrid::LevelGrid(int scale, const Image& target, const Image& canvas, const std::vector<float>& paintable,
                     float directionRadius, int potentialRadius)
    : scale_(std::max(1, scale)),
      width_(target.width / scale_),
      height_(target.height / scale_),
      potentialRadius_(std::max(0, potentialRadius)) {
    target_ = cellMeans(target, scale_, width_, height_);
    canvas_ = cellMeans(canvas, scale_, width_, height_);
    const std::size_t cells = std::size_t(width_) * std::size_t(height_);
    paintable_.assign(cells, 1.0f);
    if (!paintable.empty()) {
        std::fill(paintable_.begin(), paintable_.end(), 0.0f);
        for (int y = 0; y < height_ * scale_; ++y)
            for (int x = 0; x < width_ * scale_; ++x) {
                float& cell = paintable_[index(x / scale_, y / scale_)];
                // Taking the maximum makes a cell paintable as soon as one of its pixels is. The
                // row stride is the full target width, which can exceed the width the cells cover.
                cell = std::max(cell, paintable[std::size_t(y) * std::size_t(target.width) + std::size_t(x)]);
            }
    }

    // Structure tensor of the target's luminance (Sobel), smoothed; strokes run along its minor axis.
    std::vector<float> luma(cells);
    for (std::size_t i = 0; i < cells; ++i)
        luma[i] = 0.299f * target_[i * 3] + 0.587f * target_[i * 3 + 1] + 0.114f * target_[i * 3 + 2];
    const auto at = [&](int x, int y) {
        return luma[index(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1))];
    };
    std::vector<float> jxx(cells), jxy(cells), jyy(cells);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            // Products are smoothed instead of the gradients themselves: the opposite gradients on
            // the two sides of a thin line would cancel, while their products add up.
            jxx[index(x, y)] = gx * gx;
            jxy[index(x, y)] = gx * gy;
            jyy[index(x, y)] = gy * gy;
        }
    // The radius is converted from canvas pixels to cells and kept at 1 or more: 6 pixels at scale
    // 4 give 1.5, rounded to 2.
    const int r = std::max(1, static_cast<int>(std::lround(directionRadius / scale_)));
    jxx = boxSum(jxx, width_, height_, r);
    jxy = boxSum(jxy, width_, height_, r);
    jyy = boxSum(jyy, width_, height_, r);
    directionX_.resize(cells);
    directionY_.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        // The gradient's dominant angle, turned a quarter: along the edge. Flat regions get angle 0.
        const float angle = 0.5f * std::atan2(2.0f * jxy[i], jxx[i] - jyy[i]) + 1.5707964f;
        // For a vertical edge only jxx is non-zero, so atan2 gives 0 and the quarter turn yields
        // about (0, 1), straight down the edge. A flat region ends with the same vector.
        directionX_[i] = std::cos(angle);
        directionY_[i] = std::sin(angle);
    }
    error_.assign(cells, 0.0f);
    // The error needs the cell means and paintable weights set above, and the potential on the
    // next line sums the finished error.
    updateError(0, 0, width_, height_);
    potential_ = boxSum(error_, width_, height_, potentialRadius_);
}

// Changes error_ alone, so the potential is out of date until it is summed again. Channel
// differences of 3, 0 and 4 give 25, or 0 where the cell is not paintable.
void LevelGrid::updateError(int cx0, int cy0, int cx1, int cy1) {
    for (int y = cy0; y < cy1; ++y)
        for (int x = cx0; x < cx1; ++x) {
            const std::size_t i = index(x, y);
            float e = 0.0f;
            for (int c = 0; c < 3; ++c) {
                const float d = target_[i * 3 + std::size_t(c)] - canvas_[i * 3 + std::size_t(c)];
                e += d * d;
            }
            error_[i] = e * paintable_[i];
        }
}

void LevelGrid::updatePotential(int cx0, int cy0, int cx1, int cy1) {
    // Windows that reach the changed cells, summed afresh (edges clamped as boxSum clamps them).
    const int r = potentialRadius_;
    // A window reaches r cells each way, so changing cell 5 alone with r = 2 affects cells 3 to 7,
    // the range [3, 8).
    const int x0 = std::max(0, cx0 - r), y0 = std::max(0, cy0 - r);
    const int x1 = std::min(width_, cx1 + r), y1 = std::min(height_, cy1 + r);
    if (x0 >= x1 || y0 >= y1) return;
    const int w = x1 - x0;
    // The column pass needs r extra rows above and below the output; those outside the grid repeat
    // its edge row.
    const int rows = y1 - y0 + 2 * r;
    // This scratch buffer is shared by all calls on one grid, so a grid must not be refreshed from
    // two threads at once. Different grids can be.
    across_.resize(std::size_t(w) * std::size_t(rows));
    // Running sums along each row, then down each column; in double, so that adding and taking away does not
    // drift.
    for (int y = y0 - r; y < y1 + r; ++y) {
        const float* row = &error_[index(0, std::clamp(y, 0, height_ - 1))];
        double sum = 0.0;
        for (int k = x0 - r; k <= x0 + r; ++k) sum += row[std::clamp(k, 0, width_ - 1)];
        float* out = &across_[std::size_t(y - (y0 - r)) * std::size_t(w)];
        for (int x = x0; x < x1; ++x) {
            out[x - x0] = static_cast<float>(sum);
            sum += double(row[std::min(x + r + 1, width_ - 1)]) - double(row[std::max(x - r, 0)]);
        }
    }
    for (int x = x0; x < x1; ++x) {
        const float* column = &across_[std::size_t(x - x0)];
        double sum = 0.0;
        for (int k = 0; k <= 2 * r; ++k) sum += column[std::size_t(k) * std::size_t(w)];
        for (int y = y0; y < y1; ++y) {
            potential_[index(x, y)] = static_cast<float>(sum);
            const int leaving = y - y0, entering = leaving + 2 * r + 1;
            // After the last output row there is no entering row: with 3 output rows and r = 1
            // there are 5 rows, and index 5 would be past the end.
            if (entering < rows) sum += double(column[std::size_t(entering) * std::size_t(w)]);
            sum -= double(column[std::size_t(leaving) * std::size_t(w)]);
        }
    }
}

int LevelGrid::cellX(float x) const {
    // Points off the canvas land in the nearest edge cell: at scale 4, 9.5 falls in cell 2 and
    // -0.5 is clamped from -1 to 0.
    return std::clamp(static_cast<int>(std::floor(x / float(scale_))), 0, width_ - 1);
}

int LevelGrid::cellY(float y) const {
    return std::clamp(static_cast<int>(std::floor(y / float(scale_))), 0, height_ - 1);
}

void LevelGrid::refreshCanvas(const CanvasPixels& canvas, int x0, int y0, int x1, int y1) {
    // The rectangle grows outward to whole cells, as each mean needs all of its pixels: at scale
    // 4, pixels [5, 9) become cells [1, 3).
    const int cx0 = std::max(0, x0 / scale_), cy0 = std::max(0, y0 / scale_);
    const int cx1 = std::min(width_, (x1 + scale_ - 1) / scale_), cy1 = std::min(height_, (y1 + scale_ - 1) / scale_);
    const float share = 1.0f / float(scale_ * scale_);
    for (int cy = cy0; cy < cy1; ++cy)
        for (int cx = cx0; cx < cx1; ++cx) {
            // Each mean is rebuilt from the canvas bytes, not adjusted, so repeated refreshes
            // gather no rounding error. Blue and red swap places to match the RGB order of
            // target_.
            float sum[3] = {0, 0, 0};
            for (int y = cy * scale_; y < (cy + 1) * scale_; ++y)
                for (int x = cx * scale_; x < (cx + 1) * scale_; ++x) {
                    const std::uint8_t* p = &canvas.bgra[(std::size_t(y) * std::size_t(canvas.width) + std::size_t(x)) * 4];
                    sum[0] += p[2];
                    sum[1] += p[1];
                    sum[2] += p[0];
                }
            float* d = &canvas_[index(cx, cy) * 3];
            for (int c = 0; c < 3; ++c) d[c] = sum[c] * share;
        }
    if (cx0 >= cx1 || cy0 >= cy1) return;
    // The error must come first, because updatePotential sums the values this call writes.
    updateError(cx0, cy0, cx1, cy1);
    updatePotential(cx0, cy0, cx1, cy1);
}

}  // namespace paint
