// The pixel loops in plain C++, one pixel at a time: the reference that the AVX2 loops reproduce bit for bit.
// Every rounding below is deliberate (it is the GL software rasteriser's, but for the jittered brush stamps'
// colour: see levelPlanes); change one here and in Avx2Kernels.cpp together.

#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/Shading.h"

namespace raster::detail {

namespace {

const float kInv255 = static_cast<float>(1.0 / 255.0);
constexpr float kCoordinateLimit = 1073741824.0f;  // 2^30: fixed-point texel coordinates stay in an int

// Round to nearest, ties to even (the CPU's default conversion).
inline int roundToInt(float x) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    const float r = std::nearbyint(x);
    return std::isfinite(r) && std::fabs(r) < 2147483648.0f ? static_cast<int>(r) : INT_MIN;  // as the SIMD one
#endif
}

// A coordinate rounded to 1/256 texel, less the half texel, wrapping round as the SIMD subtraction does (where
// the conversion overflowed to INT_MIN).
inline int lessHalfTexel(int s) { return static_cast<int>(static_cast<unsigned>(s) - 128u); }

// Toward zero (NaN and overflow give INT_MIN, as the SIMD conversion does).
inline int truncateToInt(float x) {
#if defined(__SSE2__)
    return _mm_cvttss_si32(_mm_set_ss(x));
#else
    return std::isfinite(x) && std::fabs(x) < 2147483648.0f ? static_cast<int>(x) : INT_MIN;
#endif
}

// As the SIMD min and max: when `a` is NaN the result is `b`.
inline float maxF(float a, float b) { return a > b ? a : b; }
inline float minF(float a, float b) { return a < b ? a : b; }
inline int clampI(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// a + (b - a) * w / 256, rounded: the 8-bit lerp of bilinear filtering, w in 0..255.
inline int lerp8(int w, int a, int b) { return a + ((w * (b - a) + 128) >> 8); }

// A normalised colour to 8 bits: scaled by 255, rounded to nearest even, saturated (NaN and overflow, which
// the conversion gives as INT_MIN, to 0). For every colour below 8 million this is GL's clamp-then-scale.
inline int toUnorm(float x) { return clampI(roundToInt(x * 255.0f), 0, 255); }

inline int channel(std::uint32_t word, int c) { return static_cast<int>((word >> (8 * c)) & 0xFFu); }

struct Axis {
    int i0, i1, weight;
};

// Texel pair and weight along one axis for bilinear sampling, in 8.8 fixed point with the half texel taken
// off. Sides that are not a power of two wrap through the fractional part of the coordinate; those that are
// wrap the fixed-point coordinate itself, which needs no clamp: it wraps round an int after a whole number of
// textures, and one beyond an int (or NaN) converts to INT_MIN, the last texel. Clamped sides clamp it.
inline Axis linearAxis(float c, bool wrap, bool pot, int size, float scaled, float sizeF) {
    Axis a;
    if (wrap && !pot) {
        const float f = c - std::floor(c);
        const int s = lessHalfTexel(roundToInt(f * sizeF * 256.0f));
        a.weight = s & 255;
        int i = s >> 8;
        if (i < 0) i = size - 1;
        if (i > size - 1) i = size - 1;
        a.i0 = i;
        a.i1 = i == size - 1 ? 0 : i + 1;
        return a;
    }
    const int s = wrap ? lessHalfTexel(roundToInt(c * scaled))
                       : roundToInt(minF(maxF(c * scaled, -kCoordinateLimit), kCoordinateLimit)) - 128;
    a.weight = s & 255;
    const int i = s >> 8;
    if (wrap) {
        a.i0 = i & (size - 1);
        a.i1 = (i + 1) & (size - 1);
    } else {
        a.i0 = clampI(i, 0, size - 1);
        a.i1 = clampI(i + 1, 0, size - 1);
    }
    return a;
}

inline int pointAxis(float c, bool wrap, bool pot, int size, float scaled, float sizeF) {
    if (wrap && !pot) {
        const float f = c - std::floor(c);
        return clampI(truncateToInt(f * sizeF), 0, size - 1);
    }
    const int i = roundToInt(minF(maxF(c * scaled, -kCoordinateLimit), kCoordinateLimit)) >> 8;
    return wrap ? i & (size - 1) : clampI(i, 0, size - 1);
}

inline void sampleLinear(const Shading& s, float u, float v, int t[4]) {
    const Axis x = linearAxis(u, s.wrapU, s.potU, s.width, s.scaledWidth, s.widthF);
    const Axis y = linearAxis(v, s.wrapV, s.potV, s.height, s.scaledHeight, s.heightF);
    const std::uint32_t* row0 = s.texels + static_cast<std::ptrdiff_t>(y.i0) * s.texStride;
    const std::uint32_t* row1 = s.texels + static_cast<std::ptrdiff_t>(y.i1) * s.texStride;
    const std::uint32_t p00 = row0[x.i0], p01 = row0[x.i1], p10 = row1[x.i0], p11 = row1[x.i1];
    for (int c = 0; c < 4; ++c) {
        const int top = lerp8(x.weight, channel(p00, c), channel(p01, c));
        const int bottom = lerp8(x.weight, channel(p10, c), channel(p11, c));
        t[c] = lerp8(y.weight, top, bottom);
    }
}

inline void samplePoint(const Shading& s, float u, float v, int t[4]) {
    const int x = pointAxis(u, s.wrapU, s.potU, s.width, s.scaledWidth, s.widthF);
    const int y = pointAxis(v, s.wrapV, s.potV, s.height, s.scaledHeight, s.heightF);
    const std::uint32_t p = s.texels[static_cast<std::ptrdiff_t>(y) * s.texStride + x];
    for (int c = 0; c < 4; ++c) t[c] = channel(p, c);
}

// The stage colour operation on the texel `t` (8-bit) and the diffuse `d` (floats), to 8-bit channels.
inline void shade(const Shading& s, const int t[4], const float d[4], int out[4]) {
    if (s.op == ColorOp::Disable) {
        for (int c = 0; c < 4; ++c) out[c] = toUnorm(d[c]);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const float tf = static_cast<float>(t[c]) * kInv255;
        const float a1 = s.arg1 == ColorArg::Texture ? tf : d[c];
        const float a2 = s.arg2 == ColorArg::Texture ? tf : d[c];
        float r;
        switch (s.op) {
            case ColorOp::Modulate: r = a1 * a2; break;
            case ColorOp::BlendDiffuseAlpha: r = a2 + d[3] * (a1 - a2); break;
            case ColorOp::SelectArg1: r = a1; break;
            default: r = a2; break;
        }
        out[c] = toUnorm(r);
    }
    out[3] = t[3];
}

inline int factor(BlendFactor f, int c, const int s[4], const int d[4]) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcColor: return s[c];
        case BlendFactor::InvSrcColor: return 255 - s[c];
        case BlendFactor::SrcAlpha: return s[3];
        case BlendFactor::InvSrcAlpha: return 255 - s[3];
        case BlendFactor::DestAlpha: return d[3];
        case BlendFactor::InvDestAlpha: return 255 - d[3];
        case BlendFactor::DestColor: return d[c];
        case BlendFactor::InvDestColor: return 255 - d[c];
        default: return c == 3 ? 255 : (s[3] < 255 - d[3] ? s[3] : 255 - d[3]);  // SrcAlphaSaturate
    }
}

// x * y / 255, rounded, in 8 bits.
inline int mul8(int x, int y) {
    const int p = x * y;
    return (p + (p >> 8) + 128) >> 8;
}

inline std::uint32_t blendPixel(const Shading& sh, const int s[4], std::uint32_t target) {
    int d[4], out[4];
    for (int c = 0; c < 4; ++c) d[c] = channel(target, c);
    for (int c = 0; c < 4; ++c) {
        const int v = mul8(s[c], factor(sh.src, c, s, d)) + mul8(d[c], factor(sh.dest, c, s, d));
        out[c] = v > 255 ? 255 : v;
    }
    return static_cast<std::uint32_t>(out[0]) | static_cast<std::uint32_t>(out[1]) << 8 |
           static_cast<std::uint32_t>(out[2]) << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

// Pixel (x, y) of a plane in levels: fma(dadx, x, fma(dady, y, a0)), the row's term first so that a loop can
// work it out once per row.
inline int levelAt(const Plane& p, float x, float y) {
    return clampI(roundToInt(std::fma(p.dadx, x, std::fma(p.dady, y, p.a0))), 0, 255);
}

enum class Sample { White, Point, Linear };

// A plane at pixel (x, y): a0 + dadx x, then + dady y, each step fused (one rounding), as the GL rasteriser
// evaluates its interpolants on CPUs that have fused multiply-add.
inline float at(const Plane& p, float x, float y) { return std::fma(p.dady, y, std::fma(p.dadx, x, p.a0)); }

template <Sample S>
void shadeSpans(const Shading& sh, const Planes& p, const Span* spans, int count) {
    Plane levels[3];
    const bool leveled = S == Sample::Linear && levelPlanes(sh, p, levels);
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        const float fy = static_cast<float>(span.y);
        std::uint32_t* row = sh.target + static_cast<std::ptrdiff_t>(span.y) * sh.stride;
        for (int x = span.x0; x < span.x1; ++x) {
            const float fx = static_cast<float>(x);
            float d[4];
            for (int c = 0; c < 4; ++c) d[c] = at(p.color[c], fx, fy);
            int t[4] = {255, 255, 255, 255};
            if constexpr (S == Sample::Linear) sampleLinear(sh, at(p.u, fx, fy), at(p.v, fx, fy), t);
            if constexpr (S == Sample::Point) samplePoint(sh, at(p.u, fx, fy), at(p.v, fx, fy), t);
            int s[4];
            if (leveled) {
                for (int c = 0; c < 3; ++c) s[c] = levelAt(levels[c], fx, fy);
                s[3] = t[3];
            } else {
                shade(sh, t, d, s);
            }
            row[x] = sh.blend ? blendPixel(sh, s, row[x])
                              : static_cast<std::uint32_t>(s[0]) | static_cast<std::uint32_t>(s[1]) << 8 |
                                    static_cast<std::uint32_t>(s[2]) << 16 | static_cast<std::uint32_t>(s[3]) << 24;
        }
    }
}

}  // namespace

bool paintingState(const Shading& s) {
    return s.op == ColorOp::BlendDiffuseAlpha && s.arg1 == ColorArg::Diffuse && s.arg2 == ColorArg::Texture &&
           s.blend && s.src == BlendFactor::SrcAlpha && s.dest == BlendFactor::InvSrcAlpha;
}

bool levelPlanes(const Shading& s, const Planes& p, Plane levels[3]) {
    const auto flat = [](const Plane& q) { return q.dadx == 0.0f && q.dady == 0.0f; };
    if (!s.brush || !paintingState(s) || !flat(p.color[3]) ||
        (flat(p.color[0]) && flat(p.color[1]) && flat(p.color[2])))
        return false;
    // In double, from the diffuse's planes: t + a (d - t) scaled to levels, plane by plane. Planes too steep
    // for a float (or not finite) keep the shading pixel by pixel.
    const double a = p.color[3].a0;
    double out[3][3];
    for (int c = 0; c < 3; ++c) {
        const double t = static_cast<double>(static_cast<float>(channel(s.color, c)) * kInv255);
        const Plane& d = p.color[c];
        out[c][0] = 255.0 * (t + a * (static_cast<double>(d.a0) - t));
        out[c][1] = 255.0 * a * d.dadx;
        out[c][2] = 255.0 * a * d.dady;
        for (double v : out[c])
            if (!(std::fabs(v) < 1e30)) return false;
    }
    for (int c = 0; c < 3; ++c)
        levels[c] = Plane{static_cast<float>(out[c][0]), static_cast<float>(out[c][1]), static_cast<float>(out[c][2])};
    return true;
}

SpanKernel portableKernel(const Shading& shading, Filter filter) {
    if (!shading.textured) return shadeSpans<Sample::White>;
    return filter == Filter::Linear ? shadeSpans<Sample::Linear> : shadeSpans<Sample::Point>;
}

}  // namespace raster::detail
