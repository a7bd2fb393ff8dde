#pragma once
// A brush triangle's spans cut down to the pixels whose bilinear sample may have an alpha above 0: those that
// sample outside the brush's reach (raster::Reach) would be blended with alpha 0, which leaves a pixel as it is,
// so the loops need not touch them. Internal to the stamp core; used by the SIMD paths (the portable loops, the
// reference, draw every pixel).
//
// Exactness: a pixel is left out only where it provably samples texels whose footprints are all 0. The bound
// is worked out in doubles from the very float planes the loops evaluate, widened by the most the loops' float
// evaluation and rounding can differ from it and by a slack for its own rounding; where it cannot be trusted (the
// sample may wrap round the texture onto another copy of the brush, or values too large for the fixed-point
// coordinates) nothing is cut.

#include "raster/Shading.h"
#include "raster/Triangle.h"

namespace raster::detail {

// The bounds for one triangle: each a column x(y) = p + q y, below which (a low bound) or above which (a high
// one) a row's pixels are left out, or, where the column does not enter, a row left out whole where
// r + t y > 0. Plain data: the SIMD loops cut the spans themselves, several rows at a time, as `cut` does.
class ReachTrim {
public:
    // How far (in pixels) a bound may be from the exact one, at most, as worked out in doubles: bounds are kept
    // below 10^8 pixels (and their slopes below 10^4), where a double's rounding is about 10^-8 of a pixel.
    static constexpr double kSlack = 1e-4;
    // The same for a row's test (in 1/256 texel).
    static constexpr double kRowSlack = 1e-3;

    // False when this triangle's spans are to be drawn whole: no reach, the brush may wrap within the triangle,
    // or the reach leaves out nothing of it. `corners`: the triangle's, in target pixels.
    bool setUp(const Shading& s, const Planes& planes, const FloatVertex* corners);
    // Writes `spans` cut down to `out`, leaving out the emptied ones; returns how many are left. Each bound is
    // widened by a small slack first (they are worked out in doubles): see kSlack.
    int cut(const Span* spans, int count, Span* out) const;

    double lowP[8], lowQ[8], highP[8], highQ[8];
    int lows = 0, highs = 0;
    double rowR[8], rowT[8];
    int rows = 0;
};

}  // namespace raster::detail
