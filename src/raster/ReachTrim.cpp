#include "raster/ReachTrim.h"

#include <cmath>

namespace raster::detail {

namespace {

// The octagon's directions (see Reach).
constexpr int kA[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kB[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Larger than any fixed-point coordinate the loops keep as they are (their conversion saturates at 2^31).
constexpr double kLargest = 1073741824.0;  // 2^30

double magnitude(double x) { return x < 0.0 ? -x : x; }

// A coordinate's plane as the loops evaluate it: times the side times 256 (8.8 fixed point), in floats.
struct ScaledPlane {
    double a0, dadx, dady;
    // The most the loops' value, fma(dady, y, fma(dadx, x, a0)) in floats, can differ from this plane's exact
    // value at a pixel of the triangle: each of the two roundings is at most 2^-24 of a value no larger than the
    // sum of the terms' magnitudes (twice that, for good measure).
    double error;
};

// `x`, `y`: the largest magnitudes of the pixel coordinates evaluated.
ScaledPlane scaled(const Plane& p, float scale, double x, double y) {
    // Exact: the scale is a power of two, as the loops' own scaling.
    ScaledPlane s{static_cast<double>(p.a0 * scale), static_cast<double>(p.dadx * scale),
                  static_cast<double>(p.dady * scale), 0.0};
    s.error = (magnitude(s.a0) + x * magnitude(s.dadx) + y * magnitude(s.dady)) * 0x1p-22;
    return s;
}

double valueAt(const ScaledPlane& p, double x, double y) { return p.a0 + p.dadx * x + p.dady * y; }

// (Comparisons, not std::fmin and std::fmax, which are calls here; NaN is ruled out before they matter.)
double least(double a, double b) { return a < b ? a : b; }
double most(double a, double b) { return a > b ? a : b; }

}  // namespace

bool ReachTrim::setUp(const Shading& s, const Planes& planes, const FloatVertex* corners) {
    lows = highs = rows = 0;
    if (!s.reach.known) return false;
    double x[3], y[3], largestX = 0.0, largestY = 0.0;
    for (int i = 0; i < 3; ++i) {
        // In the planes' coordinates: pixel centres at whole numbers, half a pixel less.
        x[i] = static_cast<double>(corners[i].x) - 0.5, y[i] = static_cast<double>(corners[i].y) - 0.5;
        largestX = most(largestX, magnitude(x[i]) + 1.5);
        largestY = most(largestY, magnitude(y[i]) + 1.5);
    }
    const ScaledPlane u = scaled(planes.u, s.scaledWidth, largestX, largestY);
    const ScaledPlane v = scaled(planes.v, s.scaledHeight, largestX, largestY);
    // The samples lie inside the triangle whose corners are snapped to 1/256 pixel: each coordinate's value
    // there lies between its values at the corners, widened by the snapping's move, the loops' float error and
    // their rounding to 1/256 texel.
    double cornerU[3], cornerV[3];
    for (int i = 0; i < 3; ++i) cornerU[i] = valueAt(u, x[i], y[i]), cornerV[i] = valueAt(v, x[i], y[i]);
    const double snapU = (magnitude(u.dadx) + magnitude(u.dady)) * (1.0 / 256.0) + u.error + 1.0;
    const double snapV = (magnitude(v.dadx) + magnitude(v.dady)) * (1.0 / 256.0) + v.error + 1.0;
    const double uLow = least(least(cornerU[0], cornerU[1]), cornerU[2]) - snapU;
    const double uHigh = most(most(cornerU[0], cornerU[1]), cornerU[2]) + snapU;
    const double vLow = least(least(cornerV[0], cornerV[1]), cornerV[2]) - snapV;
    const double vHigh = most(most(cornerV[0], cornerV[1]), cornerV[2]) + snapV;
    // NaN and values too large for the loops' conversion: nothing is cut.
    if (!(uLow > -kLargest && uHigh < kLargest && vLow > -kLargest && vHigh < kLargest)) return false;

    // The texel columns sampled before wrapping, (round(U) - 128) >> 8, must stay within
    // [lastColumn - width + 1, firstColumn + width - 1], where only the brush's one copy in the texture has
    // texels in the reach (the rows likewise); otherwise nothing is cut.
    const int* limit = s.reach.limit;
    const double firstColumn = -limit[4], lastColumn = limit[0] - 1, firstRow = -limit[6], lastRow = limit[2] - 1;
    if (!(uLow - 128.5 >= 256.0 * (lastColumn - s.width + 1) && uHigh - 127.5 < 256.0 * (firstColumn + s.width) &&
          vLow - 128.5 >= 256.0 * (lastRow - s.height + 1) && vHigh - 127.5 < 256.0 * (firstRow + s.height)))
        return false;

    // A sample of texel (i, j) has s = (round(U) - 128) / 256 in [i, i + 1), t likewise: a sample in the reach
    // has a round(U) + b round(V) <= 256 limit + 128 (a + b), so a U + b V <= that + (|a| + |b|) (1/2 + error).
    const double errorU = 0.5 + u.error, errorV = 0.5 + v.error;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const double a = kA[k], b = kB[k];
        const double bound = 256.0 * limit[k] + 128.0 * (a + b) + (a != 0.0 ? errorU : 0.0) + (b != 0.0 ? errorV : 0.0);
        // Left out of the trim where every sample of the triangle keeps within it: the value is affine, so at
        // its largest at a corner (widened by the snapping).
        const double largest = most(most(a * cornerU[0] + b * cornerV[0], a * cornerU[1] + b * cornerV[1]),
                                    a * cornerU[2] + b * cornerV[2]) +
                               (a != 0.0 ? snapU : 0.0) + (b != 0.0 ? snapV : 0.0);
        if (largest <= bound) continue;
        // g x + h0 + hy y <= bound
        const double g = a * u.dadx + b * v.dadx, h0 = a * u.a0 + b * v.a0, hy = a * u.dady + b * v.dady;
        if (g == 0.0) {
            rowR[rows] = h0 - bound, rowT[rows++] = hy;
            continue;
        }
        const double inverse = 1.0 / g;
        const double p = (bound - h0) * inverse, q = -hy * inverse;
        // A bound that is very large (a tiny coefficient) is dropped: fewer bounds leave out fewer pixels. The
        // others are then worked out to far better than kSlack.
        if (!(magnitude(p) < 1e8 && magnitude(q) < 1e4)) continue;
        if (g > 0.0)
            highP[highs] = p, highQ[highs++] = q;
        else
            lowP[lows] = p, lowQ[lows++] = q;
    }
    return lows + highs + rows > 0;
}

int ReachTrim::cut(const Span* spans, int count, Span* out) const {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Span s = spans[i];
        const double y = s.y;
        // (Comparisons, not std::fmax and std::ceil, which are calls here; the values are finite.)
        double low = s.x0 + kSlack, high = s.x1 - 1 - kSlack;
        for (int k = 0; k < lows; ++k) {
            const double b = lowP[k] + lowQ[k] * y;
            low = b > low ? b : low;
        }
        for (int k = 0; k < highs; ++k) {
            const double b = highP[k] + highQ[k] * y;
            high = b < high ? b : high;
        }
        // Within the span before converting.
        low = low < s.x1 ? low : s.x1;
        high = high > s.x0 - 1 ? high : s.x0 - 1;
        bool outside = false;
        for (int k = 0; k < rows; ++k) outside |= rowR[k] + rowT[k] * y > kRowSlack;
        // ceil(low - slack) and floor(high + slack) + 1.
        low -= kSlack, high += kSlack;
        const int lowI = static_cast<int>(low), highI = static_cast<int>(high);
        const int x0 = lowI + (lowI < low), x1 = highI - (highI > high) + 1;
        out[n] = Span{s.y, x0, x1};
        n += x0 < x1 && !outside;
    }
    return n;
}

}  // namespace raster::detail
