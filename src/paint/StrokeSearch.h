#pragma once
// The optimized method's search for one stroke: from a seed point, grow a stroke along the target's edges in
// both directions while the stroke's colour suits the target better than the canvas does, estimate with the
// stamp masks how much the stroke would lower the squared error of the canvas against the target, with its
// best colour (in closed form, then rounded to what a record can hold), and keep the best of a few shapes.
//
// A stroke of coverage A per cell (1 minus the product of what its stamps leave uncovered) that leaves colour e
// turns canvas C into C (1 - A) + A e; the error sum over the covered cells is then
// sum |T - C (1 - A)|^2 - 2 e . sum A (T - C (1 - A)) + |e|^2 sum A^2, least for e = sum A (T - C (1 - A)) /
// sum A^2.
//
// One StrokeSearch per thread: it keeps its scratch buffers between searches and allocates only to grow them.

#include <vector>

#include "paint/LevelGrid.h"
#include "paint/PaintColors.h"
#include "paint/StampMasks.h"
#include "strokes/StampGeometry.h"
#include "strokes/StrokeFile.h"

namespace paint {

// How one level is painted.
struct LevelSetup {
    int level = 1;
    strokes::StampSize size;
    float segment = 1.0f;  // canvas pixels from one point to the next
    int maxPoints = 2;
    const StampMasks* masks = nullptr;
    const LevelGrid* grid = nullptr;
    const PaintColors* colors = nullptr;
};

struct Candidate {
    std::vector<strokes::FilePoint> points;
    PaintColor color;
    double gain = 0.0;      // error removed, in squared levels summed over canvas pixels and channels
    double coverage = 0.0;  // canvas pixels covered, each counted by how much the stroke covers it
    // Grid cells the stroke touches: [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class StrokeSearch {
public:
    // The best stroke grown from (seedX, seedY) with at most `maxPoints` points; false when none lowers the
    // error.
    bool search(const LevelSetup& setup, float seedX, float seedY, int maxPoints, Candidate* out);
    // The gain of `points` with their best colour (fills every field of `out` but the points).
    bool evaluate(const LevelSetup& setup, const std::vector<strokes::FilePoint>& points, Candidate* out);

private:
    void grow(const LevelSetup& setup, float seedX, float seedY, const float colour[3], bool curved, int maxPoints,
              std::vector<strokes::FilePoint>* points);

    std::vector<float> uncovered_;
    std::vector<strokes::FilePoint> forward_;
    std::vector<strokes::FilePoint> backward_;
    Candidate trial_;
};

}  // namespace paint
