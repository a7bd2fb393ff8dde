// The pixel loops eight pixels at a time with AVX2 and FMA. This file alone is compiled for AVX2; nothing in it
// runs unless the CPU has both (see simdAvailable). It reproduces PortableKernels.cpp operation for operation:
// the same fused multiply-adds for the planes, the same float colour arithmetic in the same order (no other
// fusing: the build turns contraction off), the same integer filtering and blend. States it has no loop
// for (the rarer blend factors) go to the portable loops.
//
// Nothing here may be an inline function or template shared with other files: the linker could otherwise keep
// this file's AVX2 copy for the whole program. Everything lives in an anonymous namespace.

#include "raster/Shading.h"

#if defined(__AVX2__) && defined(__FMA__)

#include <immintrin.h>

#define RASTER_INLINE inline __attribute__((always_inline))

namespace raster::detail {

namespace {

enum class BlendKind { Off, SrcAlpha, SrcColor };
enum Sampling { White, Point, Linear };

struct Consts {
    __m256i zero = _mm256_setzero_si256();
    __m256i byteMask = _mm256_set1_epi32(0xFF);
    __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i half = _mm256_set1_epi16(128);
    __m256i all255 = _mm256_set1_epi16(255);
    __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 inv255 = _mm256_set1_ps(static_cast<float>(1.0 / 255.0));
    __m256 f255 = _mm256_set1_ps(255.0f);
    __m256 f0 = _mm256_setzero_ps();
    __m256 f256 = _mm256_set1_ps(256.0f);
    __m256 f8 = _mm256_set1_ps(8.0f);
    __m256i halfTexel = _mm256_set1_epi32(128);  // in 8.8 fixed point
    __m256 limit = _mm256_set1_ps(1073741824.0f);
    __m256 negLimit = _mm256_set1_ps(-1073741824.0f);
    // Byte shuffles spreading a pixel's 8-bit weight (low byte of its 32-bit lane) over its four 16-bit
    // channels: pixels 0, 1 of each 128-bit half (the unpacked "low" pixels), and pixels 2, 3 ("high").
    __m256i spreadLow = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1,  //
                                         0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                          0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // A 32-bit lane's low byte (a weight) into both of its 16-bit halves.
    __m256i weightTwice = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1,  //
                                           0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    __m256i spreadHigh = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1,  //
                                          8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
};

// A plane's three values in every lane, loaded once per kernel call (not per pixel group: the stores into the
// target could alias the planes as far as the compiler knows).
struct PlaneV {
    __m256 a0, dadx, dady;
};

RASTER_INLINE PlaneV broadcast(const Plane& p) {
    return PlaneV{_mm256_set1_ps(p.a0), _mm256_set1_ps(p.dadx), _mm256_set1_ps(p.dady)};
}

// fma(dady, y, fma(dadx, x, a0)), as the portable `at`.
RASTER_INLINE __m256 at(const PlaneV& p, __m256 fx, __m256 fy) {
    return _mm256_fmadd_ps(p.dady, fy, _mm256_fmadd_ps(p.dadx, fx, p.a0));
}

struct PlanesV {
    PlaneV u, v;
    PlaneV color[4];
};

RASTER_INLINE PlanesV broadcast(const Planes& p) {
    return PlanesV{broadcast(p.u),
                   broadcast(p.v),
                   {broadcast(p.color[0]), broadcast(p.color[1]), broadcast(p.color[2]), broadcast(p.color[3])}};
}

// a's values in the lanes set in `mask`, b's in the others.
RASTER_INLINE PlaneV select(__m256 mask, const PlaneV& a, const PlaneV& b) {
    return PlaneV{_mm256_blendv_ps(b.a0, a.a0, mask), _mm256_blendv_ps(b.dadx, a.dadx, mask),
                  _mm256_blendv_ps(b.dady, a.dady, mask)};
}

struct Axis {
    __m256i i0, i1, weight;
};

// A coordinate already scaled to 8.8 fixed point (times the side times 256), with the half texel taken off,
// clamped so that it stays in an int: the texel is the upper bits, the weight the low 8.
RASTER_INLINE __m256i fixedPoint(const Consts& k, __m256 scaledC) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(scaledC, k.negLimit), k.limit);
    return _mm256_sub_epi32(_mm256_cvtps_epi32(clamped), k.halfTexel);
}

// The same unclamped, for a side of a power of two that wraps (see the portable linearAxis).
RASTER_INLINE __m256i wrappedFixedPoint(const Consts& k, __m256 scaledC) {
    return _mm256_sub_epi32(_mm256_cvtps_epi32(scaledC), k.halfTexel);
}

RASTER_INLINE Axis linearAxis(const Consts& k, __m256 c, bool wrap, bool pot, int size, float scaled, float sizeF) {
    Axis a;
    const __m256i last = _mm256_set1_epi32(size - 1);
    if (wrap && !pot) {
        const __m256 f = _mm256_sub_ps(c, _mm256_floor_ps(c));
        const __m256i s = _mm256_sub_epi32(
            _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_mul_ps(f, _mm256_set1_ps(sizeF)), k.f256)), k.halfTexel);
        a.weight = _mm256_and_si256(s, k.byteMask);
        __m256i i = _mm256_srai_epi32(s, 8);
        i = _mm256_blendv_epi8(i, last, _mm256_cmpgt_epi32(k.zero, i));
        i = _mm256_min_epi32(i, last);
        a.i0 = i;
        a.i1 = _mm256_andnot_si256(_mm256_cmpeq_epi32(i, last), _mm256_add_epi32(i, _mm256_set1_epi32(1)));
        return a;
    }
    const __m256 scaledC = _mm256_mul_ps(c, _mm256_set1_ps(scaled));
    const __m256i s = wrap ? wrappedFixedPoint(k, scaledC) : fixedPoint(k, scaledC);
    a.weight = _mm256_and_si256(s, k.byteMask);
    const __m256i i = _mm256_srai_epi32(s, 8);
    const __m256i next = _mm256_add_epi32(i, _mm256_set1_epi32(1));
    if (wrap) {
        a.i0 = _mm256_and_si256(i, last);
        a.i1 = _mm256_and_si256(next, last);
    } else {
        a.i0 = _mm256_min_epi32(_mm256_max_epi32(i, k.zero), last);
        a.i1 = _mm256_min_epi32(_mm256_max_epi32(next, k.zero), last);
    }
    return a;
}

// a + (w (b - a) + 128) >> 8 on 16-bit channels: mulhrs(w, d << 7) is exactly (w d + 128) >> 8.
RASTER_INLINE __m256i lerp16(__m256i w, __m256i a, __m256i b) {
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(w, _mm256_slli_epi16(_mm256_sub_epi16(b, a), 7)));
}

// Four pixels' texel pairs (64 bits each: left, right) to the horizontal lerp of each pair, as 16-bit channels
// of pixels (0, 1 | 2, 3).
RASTER_INLINE __m256i lerpPairs(const Consts& k, __m256i w, __m256i pairs) {
    const __m256i a = _mm256_unpacklo_epi8(pairs, k.zero);  // pixel 0 (lane 0), pixel 2 (lane 1): left, right
    const __m256i b = _mm256_unpackhi_epi8(pairs, k.zero);  // pixels 1 and 3
    return lerp16(w, _mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
}

// The texel pairs (64 bits each) at four indices, as pixels (0, 1 | 2, 3). Plain loads: a gather is microcoded
// on some CPUs and no faster than these on the others.
RASTER_INLINE __m256i loadPairs(const std::uint32_t* texels, const int* index) {
    // Texel pairs are only 4-byte aligned: unaligned 64-bit loads.
    const auto pair = [texels](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i)); };
    const __m128i low = _mm_unpacklo_epi64(pair(index[0]), pair(index[1]));
    const __m128i high = _mm_unpacklo_epi64(pair(index[2]), pair(index[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The first texel of the texture's row at `index` (in lane 0).
RASTER_INLINE const std::uint32_t* texelRow(const Shading& s, __m256i index) {
    return s.texels + static_cast<std::ptrdiff_t>(_mm256_cvtsi256_si32(index)) * s.texStride;
}

// Eight pixels' four texels each (32-bit BGRA words, in pixel order): upper left, upper right, lower left,
// lower right.
struct Texels {
    __m256i p00, p01, p10, p11;
};

// The horizontal lerps of eight pixels' upper and lower texel pairs, as 16-bit channels of the unpacked pixels:
// the low ones (0, 1 | 4, 5) and the high ones (2, 3 | 6, 7).
struct RowLerps {
    __m256i topLow, topHigh, bottomLow, bottomHigh;
};

RASTER_INLINE RowLerps horizontalLerps(const Consts& k, const Axis& x, const Texels& t) {
    const __m256i wxLow = _mm256_shuffle_epi8(x.weight, k.spreadLow);
    const __m256i wxHigh = _mm256_shuffle_epi8(x.weight, k.spreadHigh);
    return RowLerps{lerp16(wxLow, _mm256_unpacklo_epi8(t.p00, k.zero), _mm256_unpacklo_epi8(t.p01, k.zero)),
                    lerp16(wxHigh, _mm256_unpackhi_epi8(t.p00, k.zero), _mm256_unpackhi_epi8(t.p01, k.zero)),
                    lerp16(wxLow, _mm256_unpacklo_epi8(t.p10, k.zero), _mm256_unpacklo_epi8(t.p11, k.zero)),
                    lerp16(wxHigh, _mm256_unpackhi_epi8(t.p10, k.zero), _mm256_unpackhi_epi8(t.p11, k.zero))};
}

// The bilinear mix of eight pixels' texels.
RASTER_INLINE __m256i mixTexels(const Consts& k, const Axis& x, const Axis& y, const Texels& t) {
    const RowLerps h = horizontalLerps(k, x, t);
    const __m256i wyLow = _mm256_shuffle_epi8(y.weight, k.spreadLow);
    const __m256i wyHigh = _mm256_shuffle_epi8(y.weight, k.spreadHigh);
    return _mm256_packus_epi16(lerp16(wyLow, h.topLow, h.bottomLow), lerp16(wyHigh, h.topHigh, h.bottomHigh));
}

// The texels of eight pixels of one row whose texels all lie within eight texels of the first one's (the
// texture enlarged or kept, away from a wrapping seam and the row's end): two plain loads and four permutes, in
// place of four gathers. False, nothing fetched, where they do not. `y`: the same in every lane.
RASTER_INLINE bool nearTexels(const Shading& s, const Axis& x, const Axis& y, Texels* t) {
    const int first = _mm256_cvtsi256_si32(x.i0);
    const __m256i left = _mm256_sub_epi32(x.i0, _mm256_set1_epi32(first));
    const __m256i right = _mm256_sub_epi32(x.i1, _mm256_set1_epi32(first));
    if (!_mm256_testz_si256(_mm256_max_epu32(left, right), _mm256_set1_epi32(~7)) || first + 8 > s.width) return false;
    const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texelRow(s, y.i0) + first));
    const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texelRow(s, y.i1) + first));
    *t = Texels{_mm256_permutevar8x32_epi32(t0, left), _mm256_permutevar8x32_epi32(t0, right),
                _mm256_permutevar8x32_epi32(t1, left), _mm256_permutevar8x32_epi32(t1, right)};
    return true;
}

RASTER_INLINE Texels gatherTexels(const Shading& s, const Axis& x, const Axis& y) {
    const __m256i stride = _mm256_set1_epi32(s.texStride);
    const __m256i row0 = _mm256_mullo_epi32(y.i0, stride);
    const __m256i row1 = _mm256_mullo_epi32(y.i1, stride);
    const int* base = reinterpret_cast<const int*>(s.texels);
    return Texels{_mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x.i0), 4),
                  _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x.i1), 4),
                  _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x.i0), 4),
                  _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x.i1), 4)};
}

// A one-colour texture: only the alpha varies, and each pixel's four alphas are one word (Shading::footprints).
// The same lerps as mixTexels, on the alpha alone: eight alphas, 0 to 255, one in each 32-bit lane. `texel`:
// each pixel's texel, row * width + column; `wx`: its horizontal weight in both 16-bit halves of its lane, `wy`
// its vertical weight in the lower half (the upper 0).
RASTER_INLINE __m256i footprintAlpha(const Consts& k, const std::uint32_t* f, __m256i texel, __m256i wx,
                                     __m256i wy) {
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), texel);
    // Read the indices back from memory, with the load ports, which are idle here: left to itself the compiler
    // extracts them one by one on the vector unit, which is the busy one.
    asm volatile("" ::: "memory");
    const __m256i words = _mm256_setr_epi32(
        static_cast<int>(f[index[0]]), static_cast<int>(f[index[1]]), static_cast<int>(f[index[2]]),
        static_cast<int>(f[index[3]]), static_cast<int>(f[index[4]]), static_cast<int>(f[index[5]]),
        static_cast<int>(f[index[6]]), static_cast<int>(f[index[7]]));
    // Top and bottom pairs in one lerp, in the two 16-bit halves of each lane; then the vertical lerp in the
    // lower halves.
    const __m256i pairMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i rows = lerp16(wx, _mm256_and_si256(words, pairMask), _mm256_srli_epi16(words, 8));
    return _mm256_and_si256(lerp16(wy, rows, _mm256_srli_epi32(rows, 16)), k.byteMask);
}

// `rowUniform`: every pixel of the eight samples the same texel rows (v does not change along x, as on an
// upright quad such as a full-screen composite pass).
RASTER_INLINE __m256i sampleLinear(const Consts& k, const Shading& s, __m256 u, __m256 v, bool rowUniform) {
    const Axis x = linearAxis(k, u, s.wrapU, s.potU, s.width, s.scaledWidth, s.widthF);
    const Axis y = linearAxis(k, v, s.wrapV, s.potV, s.height, s.scaledHeight, s.heightF);
    if (s.footprints) {
        const __m256i texel = _mm256_add_epi32(_mm256_mullo_epi32(y.i0, _mm256_set1_epi32(s.width)), x.i0);
        const __m256i alpha =
            footprintAlpha(k, s.footprints, texel, _mm256_shuffle_epi8(x.weight, k.weightTwice), y.weight);
        return _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(s.color)), _mm256_slli_epi32(alpha, 24));
    }
    if (rowUniform) {
        // One texel to a pixel, met at its centre (the paper, drawn over the screen at its own size): every
        // weight is 0, so each pixel's bilinear mix is its first texel, and these lie side by side.
        const int first = _mm256_cvtsi256_si32(x.i0);
        if (_mm256_testz_si256(_mm256_or_si256(x.weight, y.weight), k.byteMask) &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_sub_epi32(x.i0, _mm256_set1_epi32(first)), k.lanes)) ==
                -1 &&
            first + 8 <= s.width)
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texelRow(s, y.i0) + first));
        Texels t;
        if (nearTexels(s, x, y, &t)) return mixTexels(k, x, y, t);
    }
    const __m256i stride = _mm256_set1_epi32(s.texStride);
    const __m256i row0 = _mm256_mullo_epi32(y.i0, stride);
    const __m256i row1 = _mm256_mullo_epi32(y.i1, stride);
    const __m256i left0 = _mm256_add_epi32(row0, x.i0);
    const __m256i left1 = _mm256_add_epi32(row1, x.i0);
    const __m256i adjacent = _mm256_cmpeq_epi32(x.i1, _mm256_add_epi32(x.i0, _mm256_set1_epi32(1)));
    if (_mm256_movemask_epi8(adjacent) == -1) {
        // Each pixel's two texels of a row lie side by side (away from the texture's wrapping seam): one
        // 64-bit load per pixel and row. Halves come out as pixels (0, 1 | 2, 3) and (4, 5 | 6, 7).
        alignas(32) int index[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), left0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(index + 8), left1);
        const __m256i q00 = loadPairs(s.texels, index);
        const __m256i q01 = loadPairs(s.texels, index + 4);
        const __m256i q10 = loadPairs(s.texels, index + 8);
        const __m256i q11 = loadPairs(s.texels, index + 12);
        const __m256i wxA = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(x.weight, 0x50), k.spreadLow);
        const __m256i wxB = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(x.weight, 0xFA), k.spreadLow);
        const __m256i wyA = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(y.weight, 0x50), k.spreadLow);
        const __m256i wyB = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(y.weight, 0xFA), k.spreadLow);
        const __m256i topA = lerpPairs(k, wxA, q00);
        const __m256i topB = lerpPairs(k, wxB, q01);
        const __m256i bottomA = lerpPairs(k, wxA, q10);
        const __m256i bottomB = lerpPairs(k, wxB, q11);
        const __m256i mixed = _mm256_packus_epi16(lerp16(wyA, topA, bottomA), lerp16(wyB, topB, bottomB));
        return _mm256_permute4x64_epi64(mixed, 0xD8);  // pixels (0, 1, 4, 5 | 2, 3, 6, 7) back in order
    }
    return mixTexels(k, x, y, gatherTexels(s, x, y));
}

RASTER_INLINE __m256i pointAxis(const Consts& k, __m256 c, bool wrap, bool pot, int size, float scaled, float sizeF) {
    const __m256i last = _mm256_set1_epi32(size - 1);
    if (wrap && !pot) {
        const __m256 f = _mm256_sub_ps(c, _mm256_floor_ps(c));
        return _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(f, _mm256_set1_ps(sizeF))), k.zero), last);
    }
    const __m256 scaledC = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(c, _mm256_set1_ps(scaled)), k.negLimit), k.limit);
    const __m256i i = _mm256_srai_epi32(_mm256_cvtps_epi32(scaledC), 8);
    return wrap ? _mm256_and_si256(i, last) : _mm256_min_epi32(_mm256_max_epi32(i, k.zero), last);
}

// Point sample of eight pixels: their texels as 32-bit BGRA words, in pixel order.
RASTER_INLINE __m256i samplePoint(const Consts& k, const Shading& s, __m256 u, __m256 v) {
    const __m256i x = pointAxis(k, u, s.wrapU, s.potU, s.width, s.scaledWidth, s.widthF);
    const __m256i y = pointAxis(k, v, s.wrapV, s.potV, s.height, s.scaledHeight, s.heightF);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(s.texStride)), x);
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.texels), index, 4);
}

RASTER_INLINE __m256i channelOf(const Consts& k, __m256i words, int c) {
    return _mm256_and_si256(_mm256_srli_epi32(words, 8 * c), k.byteMask);
}

// Scaled by 255 and rounded; saturated to 0..255 by packChannels.
RASTER_INLINE __m256i toUnorm(const Consts& k, __m256 x) { return _mm256_cvtps_epi32(_mm256_mul_ps(x, k.f255)); }

// Four channels (32-bit, any value) to eight BGRA words, each channel saturated to 0..255 (INT_MIN to 0).
RASTER_INLINE __m256i packChannels(const Consts& k, __m256i b, __m256i g, __m256i r, __m256i a) {
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, a));
    return _mm256_shuffle_epi8(bytes, k.interleave);  // b0..b3 g0..g3 r0..r3 a0..a3 to b0 g0 r0 a0 ...
}

// x * y / 255 rounded, on 16-bit channels of 8-bit values (the product fits in 16 bits).
RASTER_INLINE __m256i mul8(const Consts& k, __m256i x, __m256i y) {
    const __m256i p = _mm256_mullo_epi16(x, y);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), k.half), 8);
}

template <BlendKind B>
RASTER_INLINE __m256i blendHalf(const Consts& k, __m256i s, __m256i d) {
    // The source factor: its alpha in all four channels, or each channel itself.
    __m256i f = s;
    if constexpr (B == BlendKind::SrcAlpha) f = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm256_add_epi16(mul8(k, s, f), mul8(k, d, _mm256_sub_epi16(k.all255, f)));
}

template <BlendKind B>
RASTER_INLINE __m256i blend(const Consts& k, __m256i source, __m256i target) {
    const __m256i low = blendHalf<B>(k, _mm256_unpacklo_epi8(source, k.zero), _mm256_unpacklo_epi8(target, k.zero));
    const __m256i high = blendHalf<B>(k, _mm256_unpackhi_epi8(source, k.zero), _mm256_unpackhi_epi8(target, k.zero));
    return _mm256_packus_epi16(low, high);  // saturates the sums at 255
}

// The texels of the eight pixels from x on, of row fy (all 255 without a texture).
template <Sampling S>
RASTER_INLINE __m256i texelsAt(const Consts& k, const Shading& sh, const PlanesV& p, int x, __m256 fy,
                               bool rowUniform) {
    if constexpr (S == White) {
        return _mm256_set1_epi32(-1);
    } else {
        const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), k.lanes));
        if constexpr (S == Linear) return sampleLinear(k, sh, at(p.u, fx, fy), at(p.v, fx, fy), rowUniform);
        return samplePoint(k, sh, at(p.u, fx, fy), at(p.v, fx, fy));
    }
}

// The texels' colour channels (blue, green, red) as floats from 0 to 1.
RASTER_INLINE void texelChannels(const Consts& k, __m256i texel, __m256 tf[3]) {
    for (int c = 0; c < 3; ++c) tf[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(channelOf(k, texel, c)), k.inv255);
}

// shadeColor with the texels' channels given as floats (`tf`) and their alphas (0 to 255 in each lane) apart;
// not for Disable.
template <ColorOp Op>
RASTER_INLINE __m256i shadeChannels(const Consts& k, const __m256 tf[3], __m256i alpha, const __m256 d[4],
                                    bool arg1Texture, bool arg2Texture) {
    __m256i channel[3];
    for (int c = 0; c < 3; ++c) {
        const __m256 a1 = arg1Texture ? tf[c] : d[c];
        const __m256 a2 = arg2Texture ? tf[c] : d[c];
        __m256 r;
        if constexpr (Op == ColorOp::Modulate)
            r = _mm256_mul_ps(a1, a2);
        else if constexpr (Op == ColorOp::BlendDiffuseAlpha)
            r = _mm256_add_ps(a2, _mm256_mul_ps(d[3], _mm256_sub_ps(a1, a2)));
        else if constexpr (Op == ColorOp::SelectArg1)
            r = a1;
        else
            r = a2;
        channel[c] = toUnorm(k, r);
    }
    return packChannels(k, channel[0], channel[1], channel[2], alpha);
}

// The stage colour operation on eight texels and the diffuse channels d (blue, green, red, alpha), to BGRA
// words; the alpha is the texture's.
template <ColorOp Op>
RASTER_INLINE __m256i shadeColor(const Consts& k, __m256i texel, const __m256 d[4], bool arg1Texture,
                                 bool arg2Texture) {
    if constexpr (Op == ColorOp::Disable) {
        return packChannels(k, toUnorm(k, d[0]), toUnorm(k, d[1]), toUnorm(k, d[2]), toUnorm(k, d[3]));
    } else {
        __m256 tf[3];
        texelChannels(k, texel, tf);
        return shadeChannels<Op>(k, tf, _mm256_srli_epi32(texel, 24), d, arg1Texture, arg2Texture);
    }
}

RASTER_INLINE bool flatPlane(const Plane& p) { return p.dadx == 0.0f && p.dady == 0.0f; }

// Whether a texel shaded with a diffuse of exactly 1 (a texture channel times 1, or the channel selected) comes
// out as it went in, for every 8-bit value: worked out once, with the loops' own arithmetic.
bool shadingByOneKeepsTexels() {
    static const bool keeps = [] {
        const Consts k;
        const __m256 one[4] = {_mm256_set1_ps(1.0f), _mm256_set1_ps(1.0f), _mm256_set1_ps(1.0f), _mm256_set1_ps(1.0f)};
        for (int t = 0; t < 256; t += 8) {
            const __m256i texel =
                _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(t), k.lanes), _mm256_set1_epi32(0x01010101));
            const __m256i out = shadeColor<ColorOp::Modulate>(k, texel, one, true, false);
            if (!_mm256_testc_si256(_mm256_cmpeq_epi32(out, texel), _mm256_set1_epi32(-1))) return false;
        }
        return true;
    }();
    return keeps;
}

// A source alpha known apart from the source (0 to 255 in each 32-bit lane), spread over the four 16-bit
// channels of each unpacked pixel: the low pixels (0, 1 | 4, 5) and the high ones (2, 3 | 6, 7).
struct AlphaFactors {
    __m256i low, high;
};

RASTER_INLINE AlphaFactors spreadAlpha(const Consts& k, __m256i alpha) {
    return AlphaFactors{_mm256_shuffle_epi8(alpha, k.spreadLow), _mm256_shuffle_epi8(alpha, k.spreadHigh)};
}

// blend<SrcAlpha> with the factors given (`f`, the source's alpha) in place of shuffled out of the source, whose
// pixels come unpacked (`sourceLow`, `sourceHigh`, alpha channels included).
RASTER_INLINE __m256i blendByAlpha(const Consts& k, __m256i sourceLow, __m256i sourceHigh, const AlphaFactors& f,
                                   __m256i target) {
    const __m256i low = _mm256_add_epi16(
        mul8(k, sourceLow, f.low), mul8(k, _mm256_unpacklo_epi8(target, k.zero), _mm256_sub_epi16(k.all255, f.low)));
    const __m256i high =
        _mm256_add_epi16(mul8(k, sourceHigh, f.high),
                         mul8(k, _mm256_unpackhi_epi8(target, k.zero), _mm256_sub_epi16(k.all255, f.high)));
    return _mm256_packus_epi16(low, high);
}

// Sampling a one-colour texture with sides of powers of two, wrapped (the brushes): everything that does not
// vary from pixel to pixel, in registers (the Shading could be written by the stores into the target as far
// as the compiler knows, so it would read it again for every eight pixels).
struct BrushSampler {
    PlaneV u, v;  // scaled to 8.8 fixed point
    __m256i lastColumn, lastRow;
    __m128i rowShift;  // log2 of the width: a texel row's first index
    const std::uint32_t* footprints;

    BrushSampler(const Shading& sh, const PlanesV& p)
        : u(scaledPlane(p.u, sh.scaledWidth)),
          v(scaledPlane(p.v, sh.scaledHeight)),
          lastColumn(_mm256_set1_epi32(sh.width - 1)),
          lastRow(_mm256_set1_epi32(sh.height - 1)),
          rowShift(_mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(sh.width)))),
          footprints(sh.footprints) {}

    // A coordinate's plane times the side times 256, a power of two: the plane's values come out multiplied
    // exactly as the coordinates would be (scaling by a power of two commutes with rounding), one
    // multiplication fewer for every eight pixels.
    static PlaneV scaledPlane(const PlaneV& p, float scale) {
        const __m256 s = _mm256_set1_ps(scale);
        return PlaneV{_mm256_mul_ps(p.a0, s), _mm256_mul_ps(p.dadx, s), _mm256_mul_ps(p.dady, s)};
    }

    // This sampler in the lanes set in `mask`, `other` in the rest.
    RASTER_INLINE BrushSampler mixedWith(const BrushSampler& other, __m256 mask) const {
        BrushSampler mixed = *this;
        mixed.u = select(mask, u, other.u);
        mixed.v = select(mask, v, other.v);
        return mixed;
    }

    // The eight alphas of the pixels at columns fx of row fy: linearAxis for wrapped sides of powers of two,
    // from the scaled coordinates.
    RASTER_INLINE __m256i alphas(const Consts& k, __m256 fx, __m256 fy) const {
        const __m256i su = wrappedFixedPoint(k, at(u, fx, fy));
        const __m256i sv = wrappedFixedPoint(k, at(v, fx, fy));
        const __m256i column = _mm256_and_si256(_mm256_srai_epi32(su, 8), lastColumn);
        const __m256i row = _mm256_and_si256(_mm256_srai_epi32(sv, 8), lastRow);
        return footprintAlpha(k, footprints, _mm256_add_epi32(_mm256_sll_epi32(row, rowShift), column),
                              _mm256_shuffle_epi8(su, k.weightTwice), _mm256_and_si256(sv, k.byteMask));
    }
};

// A brush stamp's source colour where its diffuse is one colour: every pixel's shaded colour is the same,
// worked out once (`color`, alpha 0).
struct FlatBrushColor {
    __m256i color16;  // its channels as 16-bit lanes, as unpacked, the same in both halves
    __m256i opaque;

    FlatBrushColor(const Consts& k, __m256i color)
        : color16(_mm256_unpacklo_epi8(color, k.zero)), opaque(_mm256_or_si256(color, k.alphaMask)) {}
    // The texture's one colour shaded with the diffuse `d`, the same at every pixel.
    template <ColorOp Op>
    static FlatBrushColor shaded(const Consts& k, const Shading& sh, const __m256 d[4], bool arg1Texture,
                                 bool arg2Texture) {
        const __m256i c = shadeColor<Op>(k, _mm256_set1_epi32(static_cast<int>(sh.color)), d, arg1Texture, arg2Texture);
        return FlatBrushColor(k, _mm256_and_si256(c, _mm256_set1_epi32(0x00FFFFFF)));
    }
    // Only for two triangles of the one colour (a quad's with four corners alike): this colour throughout.
    RASTER_INLINE FlatBrushColor mixedWith(const FlatBrushColor&, __m256) const { return *this; }
    RASTER_INLINE const FlatBrushColor& row(const Consts&, __m256) const { return *this; }  // the same on every row
    RASTER_INLINE __m256i opaqueAt(const Consts&, __m256, __m256) const { return opaque; }
    RASTER_INLINE __m256i blendAt(const Consts& k, __m256, __m256, __m256i alpha, __m256i target) const {
        const AlphaFactors f = spreadAlpha(k, alpha);
        return blendByAlpha(k, _mm256_blend_epi16(color16, f.low, 0x88), _mm256_blend_epi16(color16, f.high, 0x88), f,
                            target);
    }
};

// A brush stamp's source colour where its corners differ in alpha (those that differ in colour alone, the
// painting's jittered stamps, are LevelBrushColor's): the diffuse is interpolated and shaded for every eight
// pixels, against the texture's one colour (`tf`, as floats once for all). `Args` as for shadeSpans, fixed.
template <ColorOp Op, int Args>
struct VaryingBrushColor {
    PlaneV diffuse[4];
    __m256 tf[3];

    VaryingBrushColor(const Consts& k, const Shading& sh, const PlanesV& p)
        : diffuse{p.color[0], p.color[1], p.color[2], p.color[3]} {
        texelChannels(k, _mm256_set1_epi32(static_cast<int>(sh.color)), tf);
    }
    RASTER_INLINE const VaryingBrushColor& row(const Consts&, __m256) const { return *this; }
    // This colour's planes in the lanes set in `mask`, `other`'s in the rest.
    RASTER_INLINE VaryingBrushColor mixedWith(const VaryingBrushColor& other, __m256 mask) const {
        VaryingBrushColor mixed = *this;
        for (int c = 0; c < 4; ++c) mixed.diffuse[c] = select(mask, diffuse[c], other.diffuse[c]);
        return mixed;
    }
    RASTER_INLINE __m256i shaded(const Consts& k, __m256 fx, __m256 fy, __m256i alpha) const {
        const __m256 d[4] = {at(diffuse[0], fx, fy), at(diffuse[1], fx, fy), at(diffuse[2], fx, fy),
                             at(diffuse[3], fx, fy)};
        return shadeChannels<Op>(k, tf, alpha, d, (Args & 1) != 0, (Args & 2) != 0);
    }
    RASTER_INLINE __m256i opaqueAt(const Consts& k, __m256 fx, __m256 fy) const {
        return shaded(k, fx, fy, k.byteMask);
    }
    RASTER_INLINE __m256i blendAt(const Consts& k, __m256 fx, __m256 fy, __m256i alpha, __m256i target) const {
        const __m256i source = shaded(k, fx, fy, alpha);
        return blendByAlpha(k, _mm256_unpacklo_epi8(source, k.zero), _mm256_unpackhi_epi8(source, k.zero),
                            spreadAlpha(k, alpha), target);
    }
};

// A brush stamp's source colour where its corners have colours of their own but one alpha: three planes in
// levels (see levelPlanes), eight pixels' levels two fused multiply-adds a channel.
struct LevelBrushColor {
    PlaneV level[3];

    explicit LevelBrushColor(const Plane levels[3])
        : level{broadcast(levels[0]), broadcast(levels[1]), broadcast(levels[2])} {}
    RASTER_INLINE LevelBrushColor mixedWith(const LevelBrushColor& other, __m256 mask) const {
        LevelBrushColor mixed = *this;
        for (int c = 0; c < 3; ++c) mixed.level[c] = select(mask, level[c], other.level[c]);
        return mixed;
    }

    // One row's colour: fma(dadx, x, fma(dady, y, a0)) rounded, as the portable levelAt, the inner term
    // worked out once; saturated by packChannels.
    struct Row {
        __m256 base[3], dadx[3];

        RASTER_INLINE __m256i shaded(const Consts& k, __m256 fx, __m256i alpha) const {
            __m256i c[3];
            for (int i = 0; i < 3; ++i) c[i] = _mm256_cvtps_epi32(_mm256_fmadd_ps(dadx[i], fx, base[i]));
            return packChannels(k, c[0], c[1], c[2], alpha);
        }
        RASTER_INLINE __m256i opaqueAt(const Consts& k, __m256 fx, __m256) const { return shaded(k, fx, k.byteMask); }
        RASTER_INLINE __m256i blendAt(const Consts& k, __m256 fx, __m256, __m256i alpha, __m256i target) const {
            const __m256i source = shaded(k, fx, alpha);
            return blendByAlpha(k, _mm256_unpacklo_epi8(source, k.zero), _mm256_unpackhi_epi8(source, k.zero),
                                spreadAlpha(k, alpha), target);
        }
    };
    RASTER_INLINE Row row(const Consts&, __m256 fy) const {
        Row r;
        for (int i = 0; i < 3; ++i) {
            r.base[i] = _mm256_fmadd_ps(level[i].dady, fy, level[i].a0);
            r.dadx[i] = level[i].dadx;
        }
        return r;
    }
};

// A brush stamp: a one-colour texture sampled bilinearly (Shading::footprints), shaded with the diffuse
// (`Color`: one of the three above; its `row` is what it needs of a row, worked out once), blended by the
// texel's alpha. The same pixels as the portable loop, with the work that does not vary taken out: the
// texture's colour is known, pixels of alpha 0 are left alone before any colour is worked out, and those of
// alpha 255 take the shaded colour as it is (x * 255 / 255 is x, and the target's share, x * 0 / 255, is 0).
// Here: one row's groups of eight pixels from `from` on, before `to` (from < to), of a span ending at `end`.
template <class Color>
RASTER_INLINE void brushGroups(const Consts& k, const BrushSampler& sampler, const Color& color, std::uint32_t* row,
                               __m256 fy, int from, int to, int end, int targetWidth) {
    const auto& rowColor = color.row(k, fy);
    __m256 fxNext = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(from), k.lanes));
    __m256i next = sampler.alphas(k, fxNext, fy);
    for (int x = from; x < to; x += 8) {
        const __m256i alpha = next;
        const __m256 fx = fxNext;
        fxNext = _mm256_add_ps(fx, k.f8);  // exact: whole numbers far below 2^24
        if (x + 8 < to) next = sampler.alphas(k, fxNext, fy);
        if (_mm256_testz_si256(alpha, alpha)) continue;
        const int n = end - x;
        __m256i* target = reinterpret_cast<__m256i*>(row + x);
        if (n >= 8) {
            const __m256i out = _mm256_testc_si256(alpha, k.byteMask)
                                    ? rowColor.opaqueAt(k, fx, fy)
                                    : rowColor.blendAt(k, fx, fy, alpha, _mm256_loadu_si256(target));
            _mm256_storeu_si256(target, out);
            continue;
        }
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), k.lanes);
        if (x + 8 <= targetWidth) {
            const __m256i old = _mm256_loadu_si256(target);
            _mm256_storeu_si256(target, _mm256_blendv_epi8(old, rowColor.blendAt(k, fx, fy, alpha, old), mask));
        } else {
            int* words = reinterpret_cast<int*>(target);
            const __m256i old = _mm256_maskload_epi32(words, mask);
            _mm256_maskstore_epi32(words, mask, rowColor.blendAt(k, fx, fy, alpha, old));
        }
    }
}

template <class Color>
void brushSpans(const Consts& k, const Shading& sh, const PlanesV& p, const Span* spans, int count,
                const Color& color) {
    const BrushSampler sampler(sh, p);
    for (int i = 0; i < count; ++i) {
        const Span span = spans[i];
        brushGroups(k, sampler, color, sh.target + span.y * static_cast<std::ptrdiff_t>(sh.stride),
                    _mm256_set1_ps(static_cast<float>(span.y)), span.x0, span.x1, span.x1, sh.targetWidth);
    }
}

// The same for the rows of a quad's two triangles (`sampler`, `color`: the first's, the second's). The rows
// are cut in groups of eight from their first pixel on; the one group across the seam samples and shades each
// pixel with its own triangle's planes, where drawing the triangles one after the other would take two.
template <class Color>
void brushPairs(const Consts& k, const Shading& sh, const BrushSampler sampler[2], const Color color[2],
                const PairSpan* spans, int count) {
    for (int i = 0; i < count; ++i) {
        const PairSpan span = spans[i];
        std::uint32_t* row = sh.target + span.y * static_cast<std::ptrdiff_t>(sh.stride);
        const __m256 fy = _mm256_set1_ps(static_cast<float>(span.y));
        const int left = span.left, right = 1 - span.left;
        if (span.split >= span.x1) {
            brushGroups(k, sampler[left], color[left], row, fy, span.x0, span.x1, span.x1, sh.targetWidth);
            continue;
        }
        // The group the seam falls in, or the seam itself where it falls between groups.
        const int seam = span.x0 + ((span.split - span.x0) & ~7);
        if (span.x0 < seam)
            brushGroups(k, sampler[left], color[left], row, fy, span.x0, seam, span.x1, sh.targetWidth);
        int rest = seam;
        if (seam < span.split) {
            const __m256 mask =
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(span.split - seam), k.lanes));
            brushGroups(k, sampler[left].mixedWith(sampler[right], mask), color[left].mixedWith(color[right], mask),
                        row, fy, seam, seam + 8, span.x1, sh.targetWidth);
            rest = seam + 8;
        }
        if (rest < span.x1)
            brushGroups(k, sampler[right], color[right], row, fy, rest, span.x1, span.x1, sh.targetWidth);
    }
}

// The same rows where the two triangles' colours are worked out differently (one has corners of one alpha and
// levelled colours, the other not): each triangle's part of a row on its own, no group shared across the seam.
template <class First, class Second>
void brushPairsApart(const Consts& k, const Shading& sh, const BrushSampler sampler[2], const First& first,
                     const Second& second, const PairSpan* spans, int count) {
    for (int i = 0; i < count; ++i) {
        const PairSpan span = spans[i];
        std::uint32_t* row = sh.target + span.y * static_cast<std::ptrdiff_t>(sh.stride);
        const __m256 fy = _mm256_set1_ps(static_cast<float>(span.y));
        const auto part = [&](int t, int from, int to) {
            if (from >= to) return;
            if (t == 0)
                brushGroups(k, sampler[0], first, row, fy, from, to, to, sh.targetWidth);
            else
                brushGroups(k, sampler[1], second, row, fy, from, to, to, sh.targetWidth);
        };
        part(span.left, span.x0, span.split);
        part(1 - span.left, span.split, span.x1);
    }
}

// Upright passes over a texture enlarged (the canvas and the paper drawn over the screen): u depends on the
// column alone and v on the row alone, so a pixel's two horizontal lerps (of its upper and of its lower texel
// row) are the same on every row that samples the same pair of texel rows, and an enlarged texture samples a
// pair on several rows running. They are kept here per column, as 16-bit channels in pixel order, for the pair
// last sampled: the next rows of the pair only lerp vertically.
class HorizontalLerpCache {
public:
    // Columns kept, from 0: pixels further right are worked out every time.
    static constexpr int kColumns = 2048;

    // Whether the eight columns from x on are kept for texel rows i0 (upper) and i1 (lower).
    bool holds(int i0, int i1, int x) const { return i0 == row0_ && i1 == row1_ && x >= begin_ && x + 8 <= end_; }

    // The eight columns from x on: pixels 0 to 3 and 4 to 7, of the upper row and of the lower.
    void load(int x, __m256i top[2], __m256i bottom[2]) const {
        const auto at = [](const std::uint64_t* columns, int x) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x));
        };
        top[0] = at(top_, x), top[1] = at(top_, x + 4);
        bottom[0] = at(bottom_, x), bottom[1] = at(bottom_, x + 4);
    }

    // Keeps the eight columns from x on, for texel rows i0 and i1; the columns kept stay one run.
    void store(int i0, int i1, int x, const __m256i top[2], const __m256i bottom[2]) {
        if (x < 0 || x + 8 > kColumns) return;
        if (i0 != row0_ || i1 != row1_ || x > end_ || x + 8 < begin_) {
            row0_ = i0, row1_ = i1;
            begin_ = x, end_ = x + 8;
        } else {
            begin_ = x < begin_ ? x : begin_;  // (no std::min: see the top of the file)
            end_ = x + 8 > end_ ? x + 8 : end_;
        }
        const auto put = [](std::uint64_t* columns, int x, __m256i v) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(columns + x), v);
        };
        put(top_, x, top[0]), put(top_, x + 4, top[1]);
        put(bottom_, x, bottom[0]), put(bottom_, x + 4, bottom[1]);
    }

private:
    int row0_ = -1, row1_ = -1;
    int begin_ = 0, end_ = 0;                             // columns [begin_, end_) are kept
    std::uint64_t top_[kColumns], bottom_[kColumns];  // a pixel's four 16-bit channels each
};

// The texels of eight pixels from x on of a row of an upright pass over an enlarged texture, through `cache`.
// `y`: the row's texel rows and weight (the same in every lane).
RASTER_INLINE __m256i cachedTexels(const Consts& k, const Shading& s, const PlanesV& p, int x, __m256 fy, const Axis& y,
                                   HorizontalLerpCache& cache) {
    const int i0 = _mm256_cvtsi256_si32(y.i0), i1 = _mm256_cvtsi256_si32(y.i1);
    __m256i top[2], bottom[2];
    if (cache.holds(i0, i1, x)) {
        cache.load(x, top, bottom);
    } else {
        const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), k.lanes));
        const Axis ax = linearAxis(k, at(p.u, fx, fy), s.wrapU, s.potU, s.width, s.scaledWidth, s.widthF);
        Texels t;
        if (!nearTexels(s, ax, y, &t)) t = gatherTexels(s, ax, y);
        const RowLerps h = horizontalLerps(k, ax, t);
        // Unpacked pixels (0, 1 | 4, 5) and (2, 3 | 6, 7) to pixel order.
        top[0] = _mm256_permute2x128_si256(h.topLow, h.topHigh, 0x20);
        top[1] = _mm256_permute2x128_si256(h.topLow, h.topHigh, 0x31);
        bottom[0] = _mm256_permute2x128_si256(h.bottomLow, h.bottomHigh, 0x20);
        bottom[1] = _mm256_permute2x128_si256(h.bottomLow, h.bottomHigh, 0x31);
        cache.store(i0, i1, x, top, bottom);
    }
    const __m256i wy = _mm256_set1_epi16(static_cast<short>(_mm256_cvtsi256_si32(y.weight)));
    const __m256i mixed = _mm256_packus_epi16(lerp16(wy, top[0], bottom[0]), lerp16(wy, top[1], bottom[1]));
    return _mm256_permute4x64_epi64(mixed, 0xD8);  // pixels (0, 1, 4, 5 | 2, 3, 6, 7) back in order
}

// Args: which arguments are the texture (bit 0: the first, bit 1: the second), fixed for the states the player
// draws most, or -1: read from the shading.
template <Sampling S, ColorOp Op, BlendKind B, int Args = -1>
void shadeSpans(const Shading& sh, const Planes& planes, const Span* spans, int count) {
    const Consts k;
    const bool arg1Texture = Args < 0 ? sh.arg1 == ColorArg::Texture : (Args & 1) != 0;
    const bool arg2Texture = Args < 0 ? sh.arg2 == ColorArg::Texture : (Args & 2) != 0;
    const PlanesV p = broadcast(planes);
    // One colour for the whole triangle (a stamp's four corners share it): the diffuse at any pixel is a0
    // exactly (fma(0, y, fma(0, x, a0)) is a0), so it need not be interpolated; and where eight texels have one
    // colour (a brush has one colour with a shaped alpha; bilinear mixes of equal channels are those channels)
    // the shaded colour depends on nothing else: it is worked out for the first such eight and reused for the
    // next ones of the same colour, with each texel's alpha. The same arithmetic either way, so the same pixels.
    const bool flat = flatPlane(planes.color[0]) && flatPlane(planes.color[1]) && flatPlane(planes.color[2]) &&
                      flatPlane(planes.color[3]);
    const __m256 flatDiffuse[4] = {p.color[0].a0, p.color[1].a0, p.color[2].a0, p.color[3].a0};
    const bool reuse = flat && S != White && Op != ColorOp::Disable && (arg1Texture || arg2Texture);
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    if constexpr (S == Linear && B == BlendKind::SrcAlpha && Op != ColorOp::Disable) {
        if (sh.brush && (arg1Texture || arg2Texture)) {
            if (flat) {
                brushSpans(k, sh, p, spans, count,
                           FlatBrushColor::shaded<Op>(k, sh, flatDiffuse, arg1Texture, arg2Texture));
                return;
            }
            // Corners of their own colours: only for the painting's state, whose arguments are fixed (the
            // colour arithmetic would otherwise test them for every eight pixels).
            if constexpr (Args >= 0) {
                Plane levels[3];
                if (levelPlanes(sh, planes, levels))
                    brushSpans(k, sh, p, spans, count, LevelBrushColor(levels));
                else
                    brushSpans(k, sh, p, spans, count, VaryingBrushColor<Op, Args>(k, sh, p));
                return;
            }
        }
    }
    int knownTexel = -1;       // the texel colour (0xRRGGBB) whose shaded colour is known, or none
    __m256i knownColor = k.zero;  // its shaded colour, alpha 0
    // The texture times an opaque white diffuse, or the texture selected (the paper, the canvas shown on the
    // screen, the present): the texels themselves, where the arithmetic gives every value back unchanged.
    const bool diffuseOne = planes.color[0].a0 == 1.0f && planes.color[1].a0 == 1.0f && planes.color[2].a0 == 1.0f;
    const bool keepTexels =
        S != White && flat &&
        ((Op == ColorOp::Modulate && arg1Texture != arg2Texture && diffuseOne) ||
         (Op == ColorOp::SelectArg1 && arg1Texture) || (Op == ColorOp::SelectArg2 && arg2Texture)) &&
        shadingByOneKeepsTexels();
    // Shades eight pixels of a row from x on (n of them in the span) from their texels, and blends them in.
    const auto shadeGroup = [&](std::uint32_t* row, int x, int n, __m256 fy, __m256i texel) __attribute__((always_inline)) {
        // Blending by the texture's alpha, a texel of alpha 0 leaves the target as it is (x * 0 / 255 is 0 and
        // x * 255 / 255 is x): eight of them need no more work. The brush's corners are such.
        if constexpr (S != White && B == BlendKind::SrcAlpha && Op != ColorOp::Disable) {
            if (_mm256_testz_si256(texel, k.alphaMask)) return;
        }
        __m256i out;
        const int firstTexel = _mm256_cvtsi256_si32(texel) & 0x00FFFFFF;
        if (keepTexels) {
            out = texel;
        } else if (reuse && _mm256_testc_si256(
                                _mm256_cmpeq_epi32(_mm256_and_si256(texel, rgbMask), _mm256_set1_epi32(firstTexel)),
                                _mm256_set1_epi32(-1))) {
            if (firstTexel != knownTexel) {
                knownTexel = firstTexel;
                knownColor = _mm256_and_si256(shadeColor<Op>(k, texel, flatDiffuse, arg1Texture, arg2Texture), rgbMask);
            }
            out = _mm256_or_si256(knownColor, _mm256_and_si256(texel, k.alphaMask));
        } else if (flat) {
            out = shadeColor<Op>(k, texel, flatDiffuse, arg1Texture, arg2Texture);
        } else {
            const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), k.lanes));
            __m256 d[4];
            for (int c = 0; c < 4; ++c) d[c] = at(p.color[c], fx, fy);
            out = shadeColor<Op>(k, texel, d, arg1Texture, arg2Texture);
        }
        int* target = reinterpret_cast<int*>(row + x);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), k.lanes);
        if (n >= 8 || x + 8 <= sh.targetWidth) {
            // Eight pixels inside the row: a plain load and store, the pixels past the span written back as
            // they were (masked loads and stores are much slower on some CPUs).
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
            if constexpr (B != BlendKind::Off) out = blend<B>(k, out, old);
            if (n < 8) out = _mm256_blendv_epi8(old, out, mask);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), out);
        } else {
            if constexpr (B != BlendKind::Off) out = blend<B>(k, out, _mm256_maskload_epi32(target, mask));
            _mm256_maskstore_epi32(target, mask, out);
        }
    };
    // v the same along a row (fma(0, x, a0) is a0 in every lane): each row samples one pair of texel rows.
    const bool rowUniform = planes.v.dadx == 0.0f;
    if constexpr (S == Linear) {
        // Upright over a texture enlarged in height (fewer texel rows than pixel rows): through the cache.
        const float rowStep = planes.v.dady * sh.scaledHeight;  // in 1/256 texel
        if (rowUniform && planes.u.dady == 0.0f && !sh.footprints && rowStep < 256.0f && rowStep > -256.0f) {
            HorizontalLerpCache cache;
            for (int i = 0; i < count; ++i) {
                const Span& span = spans[i];
                const __m256 fy = _mm256_set1_ps(static_cast<float>(span.y));
                std::uint32_t* row = sh.target + static_cast<std::ptrdiff_t>(span.y) * sh.stride;
                const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(span.x0), k.lanes));
                const Axis y = linearAxis(k, at(p.v, fx, fy), sh.wrapV, sh.potV, sh.height, sh.scaledHeight, sh.heightF);
                for (int x = span.x0; x < span.x1; x += 8)
                    shadeGroup(row, x, span.x1 - x, fy, cachedTexels(k, sh, p, x, fy, y, cache));
            }
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        const __m256 fy = _mm256_set1_ps(static_cast<float>(span.y));
        std::uint32_t* row = sh.target + static_cast<std::ptrdiff_t>(span.y) * sh.stride;
        // The texels of the next eight pixels are fetched before these are shaded, so that the gathers'
        // latency overlaps the colour and blend arithmetic.
        __m256i next = texelsAt<S>(k, sh, p, span.x0, fy, rowUniform);
        for (int x = span.x0; x < span.x1; x += 8) {
            const __m256i texel = next;
            if (x + 8 < span.x1) next = texelsAt<S>(k, sh, p, x + 8, fy, rowUniform);
            shadeGroup(row, x, span.x1 - x, fy, texel);
        }
    }
}

// A quad's two triangles of a brush stamp: the painting's state (the arguments as in `kernelWithFixedArguments` below).
template <ColorOp Op, int Args>
void shadePairs(const Shading& sh, const Planes* planes, const PairSpan* spans, int count) {
    const Consts k;
    const PlanesV p[2] = {broadcast(planes[0]), broadcast(planes[1])};
    const BrushSampler sampler[2] = {BrushSampler(sh, p[0]), BrushSampler(sh, p[1])};
    bool oneColor = true;
    for (int c = 0; c < 4; ++c)
        oneColor = oneColor && flatPlane(planes[0].color[c]) && flatPlane(planes[1].color[c]) &&
                   planes[0].color[c].a0 == planes[1].color[c].a0;
    if (oneColor) {
        const __m256 diffuse[4] = {p[0].color[0].a0, p[0].color[1].a0, p[0].color[2].a0, p[0].color[3].a0};
        const FlatBrushColor color = FlatBrushColor::shaded<Op>(k, sh, diffuse, (Args & 1) != 0, (Args & 2) != 0);
        const FlatBrushColor colors[2] = {color, color};
        brushPairs(k, sh, sampler, colors, spans, count);
        return;
    }
    Plane levels[2][3];
    const bool leveled[2] = {levelPlanes(sh, planes[0], levels[0]), levelPlanes(sh, planes[1], levels[1])};
    if (leveled[0] && leveled[1]) {
        const LevelBrushColor colors[2] = {LevelBrushColor(levels[0]), LevelBrushColor(levels[1])};
        brushPairs(k, sh, sampler, colors, spans, count);
    } else if (leveled[0]) {
        brushPairsApart(k, sh, sampler, LevelBrushColor(levels[0]), VaryingBrushColor<Op, Args>(k, sh, p[1]), spans,
                        count);
    } else if (leveled[1]) {
        brushPairsApart(k, sh, sampler, VaryingBrushColor<Op, Args>(k, sh, p[0]), LevelBrushColor(levels[1]), spans,
                        count);
    } else {
        const VaryingBrushColor<Op, Args> colors[2] = {VaryingBrushColor<Op, Args>(k, sh, p[0]),
                                                       VaryingBrushColor<Op, Args>(k, sh, p[1])};
        brushPairs(k, sh, sampler, colors, spans, count);
    }
}

template <Sampling S>
SpanKernel kernelWithFixedArguments(const Shading& s) {
    // The painting, compositing, paper and present states, with their arguments built in.
    if (S != Linear) return nullptr;
    const bool blendOff = !s.blend;
    const bool srcColor = s.blend && s.src == BlendFactor::SrcColor && s.dest == BlendFactor::InvSrcColor;
    const int args = (s.arg1 == ColorArg::Texture ? 1 : 0) | (s.arg2 == ColorArg::Texture ? 2 : 0);
    if (paintingState(s)) return shadeSpans<Linear, ColorOp::BlendDiffuseAlpha, BlendKind::SrcAlpha, 2>;
    if (s.op == ColorOp::Modulate && args == 1 && srcColor) return shadeSpans<Linear, ColorOp::Modulate, BlendKind::SrcColor, 1>;
    if (s.op == ColorOp::Modulate && args == 1 && blendOff) return shadeSpans<Linear, ColorOp::Modulate, BlendKind::Off, 1>;
    if (s.op == ColorOp::SelectArg1 && (args & 1) && blendOff) return shadeSpans<Linear, ColorOp::SelectArg1, BlendKind::Off, 1>;
    return nullptr;
}

template <Sampling S, ColorOp Op>
SpanKernel forBlend(const Shading& s) {
    if (SpanKernel fixed = kernelWithFixedArguments<S>(s)) return fixed;
    if (!s.blend) return shadeSpans<S, Op, BlendKind::Off>;
    if (s.src == BlendFactor::SrcAlpha && s.dest == BlendFactor::InvSrcAlpha) return shadeSpans<S, Op, BlendKind::SrcAlpha>;
    if (s.src == BlendFactor::SrcColor && s.dest == BlendFactor::InvSrcColor) return shadeSpans<S, Op, BlendKind::SrcColor>;
    return nullptr;
}

template <Sampling S>
SpanKernel forOp(const Shading& s) {
    switch (s.op) {
        case ColorOp::Modulate: return forBlend<S, ColorOp::Modulate>(s);
        case ColorOp::BlendDiffuseAlpha: return forBlend<S, ColorOp::BlendDiffuseAlpha>(s);
        case ColorOp::SelectArg1: return forBlend<S, ColorOp::SelectArg1>(s);
        case ColorOp::SelectArg2: return forBlend<S, ColorOp::SelectArg2>(s);
        default: return forBlend<S, ColorOp::Disable>(s);
    }
}

}  // namespace

SpanKernel avx2Kernel(const Shading& shading, Filter filter) {
    SpanKernel kernel = !shading.textured ? forOp<White>(shading)
                        : filter == Filter::Linear ? forOp<Linear>(shading)
                                                   : forOp<Point>(shading);
    return kernel ? kernel : portableKernel(shading, filter);
}

PairKernel avx2PairKernel(const Shading& s) {
    // Where the painting's loop for single triangles takes the brush loops (shadeSpans), and only there.
    return s.brush && paintingState(s) ? shadePairs<ColorOp::BlendDiffuseAlpha, 2> : nullptr;
}

}  // namespace raster::detail

#else

namespace raster::detail {

// Built without AVX2: there is no such path.
SpanKernel avx2Kernel(const Shading&, Filter) { return nullptr; }
PairKernel avx2PairKernel(const Shading&) { return nullptr; }

}  // namespace raster::detail

#endif
