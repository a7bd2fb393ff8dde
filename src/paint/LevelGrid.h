#pragma once
// One canvas level as the painter's search sees it: the target and the canvas averaged over cells of `scale` x
// `scale` canvas pixels (4 for level 3's 65-pixel stamps, 2 for level 2, 1 for level 1), the direction strokes
// should run in (along the target's edges: the structure tensor's minor axis), and how much the search may
// paint each cell (0 where a paint-over leaves the previous picture alone).

#include <vector>

#include "paint/Image.h"

namespace paint {

class LevelGrid {
public:
    // `target` and `canvas` on the canvas grid; `paintable` per canvas pixel (0 or 1), or empty for everywhere.
    // `potentialRadius`: the half-side, in cells, of the windows potential() sums over.
    LevelGrid(int scale, const Image& target, const Image& canvas, const std::vector<float>& paintable,
              float directionRadius, int potentialRadius);

    int scale() const { return scale_; }
    int width() const { return width_; }
    int height() const { return height_; }

    const float* target(int x, int y) const { return &target_[index(x, y) * 3]; }
    const float* canvas(int x, int y) const { return &canvas_[index(x, y) * 3]; }
    float paintable(int x, int y) const { return paintable_[index(x, y)]; }
    // Unit vector along the edges around the cell (any sign).
    void direction(int x, int y, float* dx, float* dy) const {
        *dx = directionX_[index(x, y)];
        *dy = directionY_[index(x, y)];
    }
    // The cell holding canvas point (x, y), clamped to the grid.
    int cellX(float x) const;
    int cellY(float y) const;

    // Re-averages the canvas cells over canvas pixels [x0, x1) x [y0, y1), and the potential around them.
    void refreshCanvas(const CanvasPixels& canvas, int x0, int y0, int x1, int y1);

    // Squared colour error per cell, weighed by paintable, summed over the (2 radius + 1)^2 cells around each:
    // how much error a stroke there could remove at most.
    const std::vector<float>& potential() const { return potential_; }

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }

    int scale_;
    int width_;
    int height_;
    std::vector<float> target_;
    std::vector<float> canvas_;
    std::vector<float> paintable_;
    std::vector<float> directionX_;
    std::vector<float> directionY_;
    int potentialRadius_;
    std::vector<float> error_;
    std::vector<float> potential_;
    std::vector<float> across_;  // scratch of updatePotential

    void updateError(int cx0, int cy0, int cx1, int cy1);
    void updatePotential(int cx0, int cy0, int cx1, int cy1);
};

// Box sum of `values` (width x height) over (2 radius + 1)^2, clamped at the edges.
std::vector<float> boxSum(const std::vector<float>& values, int width, int height, int radius);

}  // namespace paint
