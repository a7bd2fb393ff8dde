#pragma once
// How much of each pixel one stamp covers (the brush texture's alpha, bilinear, as the device samples it), for
// the painter's quick estimates: one small mask per turn the player gives (segment + step radians, 0 to
// kMaxTurn) and per quarter-pixel offset of the centre, on a grid `scale` canvas pixels to a cell (each cell the
// mean of its canvas pixels). The exact canvas is painted by SimulatedCanvas; the masks only rank candidates.

#include <vector>

#include "paint/PaintData.h"
#include "strokes/StampGeometry.h"

namespace paint {

class StampMasks {
public:
    // Turns 0 .. maxTurn radians.
    StampMasks(const BrushTexture& brush, strokes::StampSize size, int scale, int maxTurn);

    int scale() const { return scale_; }
    int radius() const { return radius_; }  // a mask spans cells -radius .. +radius around the centre's cell
    int side() const { return 2 * radius_ + 1; }
    int maxTurn() const { return maxTurn_; }

    // The mask of a stamp turned `turn` radians whose centre lies at (fx, fy) inside its cell (0 <= f < 1, in
    // cells): side() x side() coverages, row by row, cell (-radius, -radius) first.
    const float* mask(int turn, float fx, float fy) const;

private:
    static constexpr int kPhases = 4;
    int scale_;
    int radius_;
    int maxTurn_;
    std::vector<float> masks_;
};

}  // namespace paint
