// The brush loop sixteen pixels at a time with AVX-512 (F, BW, DQ, VL) and FMA: the painting's state, a
// one-colour brush with sides of powers of two sampled bilinearly through its footprints (Shading::brush), drawn
// triangle by triangle, which is where nearly all of the player's pixels are blended. Every other state, and
// the small stamps whose two triangles are drawn together (their rows are shorter than a group), go to the
// AVX2 loops. This file alone is compiled for AVX-512; nothing in it runs unless the CPU and the system have
// it (see simdAvailable).
//
// It reproduces the brush loop of Avx2Kernels.cpp, and so PortableKernels.cpp, operation for operation: the
// same fused multiply-adds for the planes, the same float colour arithmetic in the same order (no other
// fusing: the build turns contraction off), the same integer filtering and blend. What differs is the width,
// the gather of the footprints (one instruction for sixteen: on the CPU measured, a Zen 5, as quick as sixteen
// loads and far fewer instructions), that the lanes past a span's end are masked off, and that a triangle of
// short spans (a stamp's rows are a few groups of eight) is drawn eight pixels of a row at a time, two rows'
// runs to a group, so that fewer lanes go without a pixel (about 15 % quicker on the title's stamps).
//
// It also takes a triangle whole (avx512TriangleKernel): it walks the rows itself, eight at a time in doubles
// where that is exact (the row-by-row walk of Triangle::spans costs about as much as drawing a small stamp's
// pixels), and leaves out the pixels that sample the brush outside its reach (ReachBounds), about a third of a
// round brush's stamp. The pixels are the same: those left out would be blended with alpha 0.
//
// As in Avx2Kernels.cpp, nothing here may be an inline function or template shared with other files (the
// linker could keep this file's AVX-512 copy for the whole program): everything lives in an anonymous
// namespace.

#include "raster/Shading.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__) && \
    defined(__FMA__)

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined register (x = x), which its
// own uninitialised-use warning then flags wherever one is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#define RASTER_INLINE inline __attribute__((always_inline))

namespace raster::detail {

namespace {

// A 128-bit byte pattern in each of the four 128-bit lanes (the byte shuffles work lane by lane).
__m512i everyLane(__m128i pattern) { return _mm512_broadcast_i32x4(pattern); }

struct Consts {
    __m512i zero = _mm512_setzero_si512();
    __m512i byteMask = _mm512_set1_epi32(0xFF);
    __m512i alphaMask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    __m512i half = _mm512_set1_epi16(128);
    __m512i all255 = _mm512_set1_epi16(255);
    __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i halfTexel = _mm512_set1_epi32(128);  // in 8.8 fixed point
    __m512i pairMask = _mm512_set1_epi32(0x00FF00FF);
    __m512 f16 = _mm512_set1_ps(16.0f);
    __m512 f255 = _mm512_set1_ps(255.0f);
    __m512 inv255 = _mm512_set1_ps(static_cast<float>(1.0 / 255.0));
    // Byte shuffles, as in Avx2Kernels.cpp, in every 128-bit lane: a pixel's 8-bit weight (the low byte of its
    // 32-bit lane) over its four 16-bit channels, for the lane's pixels 0 and 1 (unpacked "low") and 2 and 3
    // ("high"); planar bytes (b0..b3 g0..g3 r0..r3 a0..a3) to pixels; a weight into both 16-bit halves.
    __m512i spreadLow = everyLane(_mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1));
    __m512i spreadHigh = everyLane(_mm_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1));
    __m512i interleave = everyLane(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    __m512i weightTwice = everyLane(_mm_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1));
};

// A plane's three values in every lane.
struct PlaneV {
    __m512 a0, dadx, dady;
};

RASTER_INLINE PlaneV broadcast(const Plane& p) {
    return PlaneV{_mm512_set1_ps(p.a0), _mm512_set1_ps(p.dadx), _mm512_set1_ps(p.dady)};
}

// fma(dady, y, fma(dadx, x, a0)), as the portable `at`.
RASTER_INLINE __m512 at(const PlaneV& p, __m512 fx, __m512 fy) {
    return _mm512_fmadd_ps(p.dady, fy, _mm512_fmadd_ps(p.dadx, fx, p.a0));
}

RASTER_INLINE bool flatPlane(const Plane& p) { return p.dadx == 0.0f && p.dady == 0.0f; }

// a + (w (b - a) + 128) >> 8 on 16-bit channels: mulhrs(w, d << 7) is exactly (w d + 128) >> 8.
RASTER_INLINE __m512i lerp16(__m512i w, __m512i a, __m512i b) {
    return _mm512_add_epi16(a, _mm512_mulhrs_epi16(w, _mm512_slli_epi16(_mm512_sub_epi16(b, a), 7)));
}

// x * y / 255 rounded, on 16-bit channels of 8-bit values.
RASTER_INLINE __m512i mul8(const Consts& k, __m512i x, __m512i y) {
    const __m512i p = _mm512_mullo_epi16(x, y);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(p, _mm512_srli_epi16(p, 8)), k.half), 8);
}

// Four channels (32-bit, any value) to sixteen BGRA words, each channel saturated to 0..255 (INT_MIN to 0).
RASTER_INLINE __m512i packChannels(const Consts& k, __m512i b, __m512i g, __m512i r, __m512i a) {
    const __m512i bytes = _mm512_packus_epi16(_mm512_packs_epi32(b, g), _mm512_packs_epi32(r, a));
    return _mm512_shuffle_epi8(bytes, k.interleave);
}

// Scaled by 255 and rounded; saturated to 0..255 by packChannels.
RASTER_INLINE __m512i toUnorm(const Consts& k, __m512 x) { return _mm512_cvtps_epi32(_mm512_mul_ps(x, k.f255)); }

// The texels' colour channels (blue, green, red) as floats from 0 to 1.
RASTER_INLINE void texelChannels(const Consts& k, __m512i texel, __m512 tf[3]) {
    for (int c = 0; c < 3; ++c)
        tf[c] = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(texel, 8 * c), k.byteMask)),
                              k.inv255);
}

// The painting's colour operation, the diffuse over the texture by the diffuse's alpha (`d`: blue, green, red,
// alpha), on the texture's channels as floats (`tf`), to BGRA words with the alphas given (0 to 255 a lane).
RASTER_INLINE __m512i shadeChannels(const Consts& k, const __m512 tf[3], __m512i alpha, const __m512 d[4]) {
    __m512i channel[3];
    for (int c = 0; c < 3; ++c)
        channel[c] = toUnorm(k, _mm512_add_ps(tf[c], _mm512_mul_ps(d[3], _mm512_sub_ps(d[c], tf[c]))));
    return packChannels(k, channel[0], channel[1], channel[2], alpha);
}

// A source alpha known apart from the source (0 to 255 a 32-bit lane), over the four 16-bit channels of each
// unpacked pixel: the low pixels (0, 1 of each 128-bit lane) and the high ones (2, 3).
struct AlphaFactors {
    __m512i low, high;
};

RASTER_INLINE AlphaFactors spreadAlpha(const Consts& k, __m512i alpha) {
    return AlphaFactors{_mm512_shuffle_epi8(alpha, k.spreadLow), _mm512_shuffle_epi8(alpha, k.spreadHigh)};
}

// Source x alpha + target x (255 - alpha), each rounded to 8 bits, summed and saturated: the source comes
// unpacked (`sourceLow`, `sourceHigh`, alpha channels included), the factors apart.
RASTER_INLINE __m512i blendByAlpha(const Consts& k, __m512i sourceLow, __m512i sourceHigh, const AlphaFactors& f,
                                   __m512i target) {
    const __m512i low = _mm512_add_epi16(
        mul8(k, sourceLow, f.low), mul8(k, _mm512_unpacklo_epi8(target, k.zero), _mm512_sub_epi16(k.all255, f.low)));
    const __m512i high =
        _mm512_add_epi16(mul8(k, sourceHigh, f.high),
                         mul8(k, _mm512_unpackhi_epi8(target, k.zero), _mm512_sub_epi16(k.all255, f.high)));
    return _mm512_packus_epi16(low, high);
}

RASTER_INLINE __m512i blendWords(const Consts& k, __m512i source, __m512i alpha, __m512i target) {
    return blendByAlpha(k, _mm512_unpacklo_epi8(source, k.zero), _mm512_unpackhi_epi8(source, k.zero),
                        spreadAlpha(k, alpha), target);
}

// The brush's sampling, with everything that does not vary from pixel to pixel in registers.
struct BrushSampler {
    PlaneV u, v;  // scaled to 8.8 fixed point
    __m512i lastColumn, lastRow;
    __m128i rowShift;  // log2 of the width: a texel row's first index
    const std::uint32_t* footprints;

    BrushSampler(const Shading& sh, const Plane& pu, const Plane& pv)
        : u(scaledPlane(pu, sh.scaledWidth)),
          v(scaledPlane(pv, sh.scaledHeight)),
          lastColumn(_mm512_set1_epi32(sh.width - 1)),
          lastRow(_mm512_set1_epi32(sh.height - 1)),
          rowShift(_mm_cvtsi32_si128(__builtin_ctz(static_cast<unsigned>(sh.width)))),
          footprints(sh.footprints) {}

    // A coordinate's plane times the side times 256, a power of two: the values come out multiplied exactly as
    // the coordinates would be (scaling by a power of two commutes with rounding).
    static PlaneV scaledPlane(const Plane& p, float scale) {
        return PlaneV{_mm512_set1_ps(p.a0 * scale), _mm512_set1_ps(p.dadx * scale), _mm512_set1_ps(p.dady * scale)};
    }

    // Sixteen pixels' footprints and fixed-point coordinates, fetched: the gather is a long wait, so the loops
    // fetch a group's a whole group ahead and filter it (alphas) only when they draw it, which keeps the work that
    // waits for it out of the way of the group being drawn.
    struct Fetched {
        __m512i words, su, sv;
    };

    // The footprints of the pixels at columns fx of row fy: the wrapped texel of a side of a power of two.
    RASTER_INLINE Fetched fetch(const Consts& k, __m512 fx, __m512 fy) const {
        Fetched f;
        f.su = _mm512_sub_epi32(_mm512_cvtps_epi32(at(u, fx, fy)), k.halfTexel);
        f.sv = _mm512_sub_epi32(_mm512_cvtps_epi32(at(v, fx, fy)), k.halfTexel);
        const __m512i column = _mm512_and_si512(_mm512_srai_epi32(f.su, 8), lastColumn);
        const __m512i row = _mm512_and_si512(_mm512_srai_epi32(f.sv, 8), lastRow);
        const __m512i texel = _mm512_add_epi32(_mm512_sll_epi32(row, rowShift), column);
        f.words = _mm512_i32gather_epi32(texel, footprints, 4);
        return f;
    }

    // The sixteen alphas (0 to 255 a lane) of the pixels fetched: the bilinear sample through each texel's
    // footprint of four alphas.
    static RASTER_INLINE __m512i alphas(const Consts& k, const Fetched& f) {
        // Top and bottom pairs in one lerp, in the two 16-bit halves of each lane; then the vertical lerp in the
        // lower halves.
        const __m512i wx = _mm512_shuffle_epi8(f.su, k.weightTwice);
        const __m512i rows = lerp16(wx, _mm512_and_si512(f.words, k.pairMask), _mm512_srli_epi16(f.words, 8));
        const __m512i wy = _mm512_and_si512(f.sv, k.byteMask);
        return _mm512_and_si512(lerp16(wy, rows, _mm512_srli_epi32(rows, 16)), k.byteMask);
    }
};

// The stamp's source colour where its diffuse is one colour: the same shaded colour at every pixel.
struct FlatBrushColor {
    __m512i color16;  // its channels as 16-bit lanes, as unpacked
    __m512i opaque;

    FlatBrushColor(const Consts& k, const Shading& sh, const Planes& planes) {
        const __m512 d[4] = {_mm512_set1_ps(planes.color[0].a0), _mm512_set1_ps(planes.color[1].a0),
                             _mm512_set1_ps(planes.color[2].a0), _mm512_set1_ps(planes.color[3].a0)};
        __m512 tf[3];
        texelChannels(k, _mm512_set1_epi32(static_cast<int>(sh.color)), tf);
        const __m512i color = _mm512_and_si512(shadeChannels(k, tf, k.zero, d), _mm512_set1_epi32(0x00FFFFFF));
        color16 = _mm512_unpacklo_epi8(color, k.zero);
        opaque = _mm512_or_si512(color, k.alphaMask);
    }
    RASTER_INLINE const FlatBrushColor& row(const Consts&, __m512) const { return *this; }
    RASTER_INLINE __m512i opaqueAt(const Consts&, __m512, __m512) const { return opaque; }
    RASTER_INLINE __m512i blendAt(const Consts& k, __m512, __m512, __m512i alpha, __m512i target) const {
        const AlphaFactors f = spreadAlpha(k, alpha);
        return blendByAlpha(k, _mm512_mask_blend_epi16(0x88888888u, color16, f.low),
                            _mm512_mask_blend_epi16(0x88888888u, color16, f.high), f, target);
    }
};

// The stamp's source colour where its corners differ in alpha: the diffuse interpolated and shaded for every
// sixteen pixels against the texture's one colour.
struct VaryingBrushColor {
    PlaneV diffuse[4];
    __m512 tf[3];

    VaryingBrushColor(const Consts& k, const Shading& sh, const Planes& planes)
        : diffuse{broadcast(planes.color[0]), broadcast(planes.color[1]), broadcast(planes.color[2]),
                  broadcast(planes.color[3])} {
        texelChannels(k, _mm512_set1_epi32(static_cast<int>(sh.color)), tf);
    }
    RASTER_INLINE const VaryingBrushColor& row(const Consts&, __m512) const { return *this; }
    RASTER_INLINE __m512i shaded(const Consts& k, __m512 fx, __m512 fy, __m512i alpha) const {
        const __m512 d[4] = {at(diffuse[0], fx, fy), at(diffuse[1], fx, fy), at(diffuse[2], fx, fy),
                             at(diffuse[3], fx, fy)};
        return shadeChannels(k, tf, alpha, d);
    }
    RASTER_INLINE __m512i opaqueAt(const Consts& k, __m512 fx, __m512 fy) const {
        return shaded(k, fx, fy, k.byteMask);
    }
    RASTER_INLINE __m512i blendAt(const Consts& k, __m512 fx, __m512 fy, __m512i alpha, __m512i target) const {
        return blendWords(k, shaded(k, fx, fy, alpha), alpha, target);
    }
};

// The stamp's source colour where its corners have colours of their own but one alpha: three planes in levels
// (see levelPlanes).
struct LevelBrushColor {
    PlaneV level[3];

    explicit LevelBrushColor(const Plane levels[3])
        : level{broadcast(levels[0]), broadcast(levels[1]), broadcast(levels[2])} {}

    // One row's colour: fma(dadx, x, fma(dady, y, a0)) rounded, as the portable levelAt, the inner term worked
    // out once; saturated by packChannels.
    struct Row {
        __m512 base[3], dadx[3];

        RASTER_INLINE __m512i shaded(const Consts& k, __m512 fx, __m512i alpha) const {
            __m512i c[3];
            for (int i = 0; i < 3; ++i) c[i] = _mm512_cvtps_epi32(_mm512_fmadd_ps(dadx[i], fx, base[i]));
            return packChannels(k, c[0], c[1], c[2], alpha);
        }
        RASTER_INLINE __m512i opaqueAt(const Consts& k, __m512 fx, __m512) const { return shaded(k, fx, k.byteMask); }
        RASTER_INLINE __m512i blendAt(const Consts& k, __m512 fx, __m512, __m512i alpha, __m512i target) const {
            return blendWords(k, shaded(k, fx, alpha), alpha, target);
        }
    };
    // At pixels of different rows (Tiles): fma(dadx, x, fma(dady, y, a0)) in full.
    RASTER_INLINE __m512i blendAt(const Consts& k, __m512 fx, __m512 fy, __m512i alpha, __m512i target) const {
        __m512i c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = _mm512_cvtps_epi32(
                _mm512_fmadd_ps(level[i].dadx, fx, _mm512_fmadd_ps(level[i].dady, fy, level[i].a0)));
        return blendWords(k, packChannels(k, c[0], c[1], c[2], alpha), alpha, target);
    }
    RASTER_INLINE Row row(const Consts&, __m512 fy) const {
        Row r;
        for (int i = 0; i < 3; ++i) {
            r.base[i] = _mm512_fmadd_ps(level[i].dady, fy, level[i].a0);
            r.dadx[i] = level[i].dadx;
        }
        return r;
    }
};

// One span's pixels, sixteen at a time from its first on: the brush sampled, shaded by `Color` and blended by
// its alpha. Groups whose pixels all have alpha 0 are left alone before any colour is worked out, and those whose
// pixels all have alpha 255 take the shaded colour as it is (x * 255 / 255 is x, and the target's share,
// x * 0 / 255, is 0). The next group is fetched before this one is drawn: its gather's long latency overlaps the
// drawing.
template <class Color>
RASTER_INLINE void brushSpan(const Consts& k, const BrushSampler& sampler, const Color& color, std::uint32_t* row,
                             __m512 fy, int x0, int x1, int targetWidth) {
    const auto& rowColor = color.row(k, fy);
    __m512 fxNext = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x0), k.lanes));
    BrushSampler::Fetched next = sampler.fetch(k, fxNext, fy);
    BrushSampler::Fetched after = x0 + 16 < x1 ? sampler.fetch(k, _mm512_add_ps(fxNext, k.f16), fy) : next;
    for (int x = x0; x < x1; x += 16) {
        const __m512i alpha = BrushSampler::alphas(k, next);
        const __m512 fx = fxNext;
        fxNext = _mm512_add_ps(fx, k.f16);  // exact: whole numbers far below 2^24
        next = after;
        if (x + 32 < x1) after = sampler.fetch(k, _mm512_add_ps(fxNext, k.f16), fy);
        const int n = x1 - x;
        const __mmask16 live = n >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << n) - 1u);
        // Lanes past the span are not drawn: only the others decide.
        if (_mm512_mask_test_epi32_mask(live, alpha, alpha) == 0) continue;
        const bool opaque = _mm512_mask_cmpneq_epi32_mask(live, alpha, k.byteMask) == 0;
        std::uint32_t* target = row + x;
        if (x + 16 <= targetWidth) {
            // Sixteen pixels inside the row: a plain load and store, the pixels past the span written back as
            // they were.
            const __m512i old = _mm512_loadu_si512(target);
            const __m512i out = opaque ? rowColor.opaqueAt(k, fx, fy) : rowColor.blendAt(k, fx, fy, alpha, old);
            _mm512_storeu_si512(target, _mm512_mask_mov_epi32(old, live, out));
        } else {
            const __m512i old = _mm512_maskz_loadu_epi32(live, target);
            const __m512i out = opaque ? rowColor.opaqueAt(k, fx, fy) : rowColor.blendAt(k, fx, fy, alpha, old);
            _mm512_mask_storeu_epi32(target, live, out);
        }
    }
}

// A triangle's rows walked eight at a time from its edge functions (Triangle::edgesAt), to the same columns as
// Triangle::spans gives row by row: each edge's bound floor(m / size) is worked out in doubles, exactly where
// every value stays below 2^51 (setUp says whether it does): the quotient's estimate from the reciprocal is
// then off by at most one, which the remainder, worked out exactly by a fused multiply-add, puts right.
class EdgeWalk {
public:
    // False where some value could be too large for that: the caller walks row by row.
    RASTER_INLINE bool setUp(const EdgeFunctions& e, int rows) {
        constexpr double kLimit = 2251799813685248.0;  // 2^51
        const __m512d lanes = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
        lefts_ = e.leftCount, edges_ = e.leftCount + e.rightCount;
        for (int i = 0; i < edges_; ++i) {
            const EdgeFunction& f = i < lefts_ ? e.left[i] : e.right[i - lefts_];
            const double m = static_cast<double>(f.m), step = static_cast<double>(f.step);
            const double size = static_cast<double>(f.size);
            const double m0 = m < 0 ? -m : m, s0 = step < 0 ? -step : step;
            if (!(m0 + (rows + 8.0) * s0 < kLimit && size < kLimit)) return false;
            m_[i] = _mm512_fmadd_pd(lanes, _mm512_set1_pd(step), _mm512_set1_pd(m));  // exact: whole numbers
            step8_[i] = _mm512_set1_pd(8.0 * step);
            size_[i] = _mm512_set1_pd(size);
            inverse_[i] = _mm512_set1_pd(1.0 / size);
        }
        first_ = _mm512_set1_pd(e.firstColumn);
        last_ = _mm512_set1_pd(e.endColumn - 1);
        end_ = _mm512_set1_pd(e.endColumn);
        beforeFirst_ = _mm512_set1_pd(e.firstColumn - 1);
        return true;
    }

    // The next eight rows' columns [x0, x1), x1 = x0 where a row has none.
    RASTER_INLINE void next(__m256i* x0, __m256i* x1) {
        const __m512d one = _mm512_set1_pd(1.0);
        __m512d low = first_, high = last_;
        for (int i = 0; i < edges_; ++i) {
            __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(m_[i], inverse_[i]), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m512d r = _mm512_fnmadd_pd(q, size_[i], m_[i]);
            q = _mm512_mask_sub_pd(q, _mm512_cmp_pd_mask(r, _mm512_setzero_pd(), _CMP_LT_OQ), q, one);
            q = _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(r, size_[i], _CMP_GE_OQ), q, one);
            if (i < lefts_)
                low = _mm512_max_pd(low, _mm512_sub_pd(_mm512_setzero_pd(), q));
            else
                high = _mm512_min_pd(high, q);
            m_[i] = _mm512_add_pd(m_[i], step8_[i]);
        }
        // Within the clip before converting (an edge's bound may lie far outside it).
        low = _mm512_min_pd(low, end_);
        high = _mm512_max_pd(high, beforeFirst_);
        const __m256i first = _mm512_cvtpd_epi32(low);
        *x0 = first;
        *x1 = _mm256_max_epi32(_mm256_add_epi32(_mm512_cvtpd_epi32(high), _mm256_set1_epi32(1)), first);
    }

private:
    __m512d m_[3], step8_[3], size_[3], inverse_[3];
    __m512d first_, last_, end_, beforeFirst_;
    int lefts_ = 0, edges_ = 0;
};

// The columns of a triangle's rows whose samples may fall in the brush's reach (raster::Reach): those that
// sample outside it would be blended with alpha 0, which leaves a pixel as it is, so the loop need not draw them.
// Each of the octagon's sides that cuts the triangle gives a bound on a row's columns, x(y) = p + q y, below
// which (a low bound) or above which (a high one) the pixels are left out, or, where the column does not enter,
// rows left out whole where r + t y > 0.
//
// A pixel is left out only where it provably samples texels whose footprints are all 0. The bounds are worked
// out in doubles from the very float planes the loop evaluates, widened by the most the loop's float evaluation
// and its rounding to 1/256 texel can differ from them, then by kSlack for their own rounding; where they cannot
// be trusted (a sample may wrap round the texture onto another copy of the brush, or values too large for the
// fixed-point coordinates), nothing is left out.
class ReachBounds {
public:
    // How far (in pixels) a bound may be from the exact one, at most, as worked out in doubles: bounds are kept
    // below 10^8 pixels (and their slopes below 10^4), where a double's rounding is about 10^-8 of a pixel.
    static constexpr double kSlack = 1e-4;
    // The same for a row's test (in 1/256 texel).
    static constexpr double kRowSlack = 1e-3;

    // False when the triangle's rows are to be drawn whole: no reach, the brush may wrap within the triangle, or
    // the reach leaves out nothing of it. `corners`: the triangle's, in target pixels.
    RASTER_INLINE bool setUp(const Shading& s, const Planes& planes, const FloatVertex* corners) {
        lows = highs = rows = 0;
        if (!s.reach.known) return false;
        constexpr double kLargest = 1073741824.0;  // 2^30: larger than any fixed-point coordinate kept as it is
        const auto magnitude = [](double x) { return x < 0.0 ? -x : x; };
        const auto least = [](double a, double b) { return a < b ? a : b; };
        const auto most = [](double a, double b) { return a > b ? a : b; };
        double x[3], y[3], largestX = 0.0, largestY = 0.0;
        for (int i = 0; i < 3; ++i) {
            // In the planes' coordinates: pixel centres at whole numbers, half a pixel less.
            x[i] = static_cast<double>(corners[i].x) - 0.5, y[i] = static_cast<double>(corners[i].y) - 0.5;
            largestX = most(largestX, magnitude(x[i]) + 1.5);
            largestY = most(largestY, magnitude(y[i]) + 1.5);
        }
        // Each coordinate's plane as the loop evaluates it, times the side times 256 (exact: a power of two), and
        // the most the loop's value, fma(dady, y, fma(dadx, x, a0)) in floats, can differ from the plane's exact
        // value at a pixel of the triangle: each of the two roundings is at most 2^-24 of a value no larger than
        // the sum of the terms' magnitudes (twice that, for good measure).
        const double u0 = planes.u.a0 * s.scaledWidth, uDx = planes.u.dadx * s.scaledWidth,
                     uDy = planes.u.dady * s.scaledWidth;
        const double v0 = planes.v.a0 * s.scaledHeight, vDx = planes.v.dadx * s.scaledHeight,
                     vDy = planes.v.dady * s.scaledHeight;
        const double errorU = (magnitude(u0) + largestX * magnitude(uDx) + largestY * magnitude(uDy)) * 0x1p-22;
        const double errorV = (magnitude(v0) + largestX * magnitude(vDx) + largestY * magnitude(vDy)) * 0x1p-22;
        // The samples lie inside the triangle whose corners are snapped to 1/256 pixel: each coordinate's value
        // there lies between its values at the corners, widened by the snapping's move, the loop's float error and
        // its rounding to 1/256 texel.
        double cornerU[3], cornerV[3];
        for (int i = 0; i < 3; ++i) cornerU[i] = u0 + uDx * x[i] + uDy * y[i], cornerV[i] = v0 + vDx * x[i] + vDy * y[i];
        const double snapU = (magnitude(uDx) + magnitude(uDy)) * (1.0 / 256.0) + errorU + 1.0;
        const double snapV = (magnitude(vDx) + magnitude(vDy)) * (1.0 / 256.0) + errorV + 1.0;
        const double uLow = least(least(cornerU[0], cornerU[1]), cornerU[2]) - snapU;
        const double uHigh = most(most(cornerU[0], cornerU[1]), cornerU[2]) + snapU;
        const double vLow = least(least(cornerV[0], cornerV[1]), cornerV[2]) - snapV;
        const double vHigh = most(most(cornerV[0], cornerV[1]), cornerV[2]) + snapV;
        // NaN and values too large for the loop's conversion: nothing is left out.
        if (!(uLow > -kLargest && uHigh < kLargest && vLow > -kLargest && vHigh < kLargest)) return false;
        // The texel columns sampled before wrapping, (round(U) - 128) >> 8, must stay within
        // [lastColumn - width + 1, firstColumn + width - 1], where only the brush's one copy in the texture has
        // texels in the reach (the rows likewise); otherwise nothing is left out.
        const int* limit = s.reach.limit;
        const double firstColumn = -limit[4], lastColumn = limit[0] - 1, firstRow = -limit[6], lastRow = limit[2] - 1;
        if (!(uLow - 128.5 >= 256.0 * (lastColumn - s.width + 1) && uHigh - 127.5 < 256.0 * (firstColumn + s.width) &&
              vLow - 128.5 >= 256.0 * (lastRow - s.height + 1) && vHigh - 127.5 < 256.0 * (firstRow + s.height)))
            return false;

        // The octagon's eight sides a s + b t <= limit, one to a lane (the directions of raster::Reach). A sample
        // of texel (i, j) has s = (round(U) - 128) / 256 in [i, i + 1), t likewise: a sample in the reach has
        // a round(U) + b round(V) <= 256 limit + 128 (a + b), so a U + b V <= that + (|a| + |b|) (1/2 + error).
        const __m512d a = _mm512_setr_pd(1, 1, 0, -1, -1, -1, 0, 1), b = _mm512_setr_pd(0, 1, 1, 1, 0, -1, -1, -1);
        const __mmask8 withA = 0xBB, withB = 0xEE;  // the lanes where a, b are not 0
        const __m512d zero = _mm512_setzero_pd();
        __m512d bound = _mm512_fmadd_pd(_mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(limit))),
                                        _mm512_set1_pd(256.0), _mm512_mul_pd(_mm512_add_pd(a, b), _mm512_set1_pd(128.0)));
        bound = _mm512_add_pd(bound, _mm512_add_pd(_mm512_mask_mov_pd(zero, withA, _mm512_set1_pd(0.5 + errorU)),
                                                   _mm512_mask_mov_pd(zero, withB, _mm512_set1_pd(0.5 + errorV))));
        // Left out of the trim where every sample of the triangle keeps within it: the value is affine, so at
        // its largest at a corner (widened by the snapping).
        __m512d largest = _mm512_set1_pd(-kLargest * 4.0);
        for (int i = 0; i < 3; ++i)
            largest = _mm512_max_pd(largest, _mm512_fmadd_pd(a, _mm512_set1_pd(cornerU[i]),
                                                             _mm512_mul_pd(b, _mm512_set1_pd(cornerV[i]))));
        largest = _mm512_add_pd(largest, _mm512_add_pd(_mm512_mask_mov_pd(zero, withA, _mm512_set1_pd(snapU)),
                                                       _mm512_mask_mov_pd(zero, withB, _mm512_set1_pd(snapV))));
        const __mmask8 cutting = _mm512_cmp_pd_mask(largest, bound, _CMP_GT_OQ);
        if (cutting == 0) return false;
        // g x + h0 + hy y <= bound
        const __m512d g = _mm512_fmadd_pd(a, _mm512_set1_pd(uDx), _mm512_mul_pd(b, _mm512_set1_pd(vDx)));
        const __m512d h0 = _mm512_fmadd_pd(a, _mm512_set1_pd(u0), _mm512_mul_pd(b, _mm512_set1_pd(v0)));
        const __m512d hy = _mm512_fmadd_pd(a, _mm512_set1_pd(uDy), _mm512_mul_pd(b, _mm512_set1_pd(vDy)));
        const __mmask8 flat = _mm512_cmp_pd_mask(g, zero, _CMP_EQ_OQ) & cutting;
        const __m512d inverse = _mm512_div_pd(_mm512_set1_pd(1.0), g);
        const __m512d p = _mm512_mul_pd(_mm512_sub_pd(bound, h0), inverse);
        const __m512d q = _mm512_mul_pd(_mm512_sub_pd(zero, hy), inverse);
        // A bound that is very large (a tiny coefficient) is dropped: fewer bounds leave out fewer pixels. The
        // others are then worked out to far better than kSlack.
        const __m512d absMask = _mm512_castsi512_pd(_mm512_set1_epi64(0x7FFFFFFFFFFFFFFF));
        const __mmask8 kept = _mm512_cmp_pd_mask(_mm512_and_pd(p, absMask), _mm512_set1_pd(1e8), _CMP_LT_OQ) &
                              _mm512_cmp_pd_mask(_mm512_and_pd(q, absMask), _mm512_set1_pd(1e4), _CMP_LT_OQ) & cutting;
        const __mmask8 low = _mm512_cmp_pd_mask(g, zero, _CMP_LT_OQ) & kept;
        const __mmask8 high = _mm512_cmp_pd_mask(g, zero, _CMP_GT_OQ) & kept;
        _mm512_store_pd(lowP, _mm512_maskz_compress_pd(low, p));
        _mm512_store_pd(lowQ, _mm512_maskz_compress_pd(low, q));
        _mm512_store_pd(highP, _mm512_maskz_compress_pd(high, p));
        _mm512_store_pd(highQ, _mm512_maskz_compress_pd(high, q));
        _mm512_store_pd(rowR, _mm512_maskz_compress_pd(flat, _mm512_sub_pd(h0, bound)));
        _mm512_store_pd(rowT, _mm512_maskz_compress_pd(flat, hy));
        lows = __builtin_popcount(low), highs = __builtin_popcount(high), rows = __builtin_popcount(flat);
        return lows + highs + rows > 0;
    }

    // Eight rows' columns [x0, x1) cut down to the bounds; an emptied row gets x1 = x0.
    RASTER_INLINE void cut(__m256i ys, __m256i* x0, __m256i* x1) const {
        const __m512d slack = _mm512_set1_pd(kSlack);
        const __m512d y = _mm512_cvtepi32_pd(ys);
        const __m512d first = _mm512_cvtepi32_pd(*x0), end = _mm512_cvtepi32_pd(*x1);
        const __m512d last = _mm512_sub_pd(end, _mm512_set1_pd(1.0));
        __m512d low = _mm512_add_pd(first, slack), high = _mm512_sub_pd(last, slack);
        for (int k = 0; k < lows; ++k)
            low = _mm512_max_pd(low, _mm512_fmadd_pd(_mm512_set1_pd(lowQ[k]), y, _mm512_set1_pd(lowP[k])));
        for (int k = 0; k < highs; ++k)
            high = _mm512_min_pd(high, _mm512_fmadd_pd(_mm512_set1_pd(highQ[k]), y, _mm512_set1_pd(highP[k])));
        __mmask8 outside = 0;
        for (int k = 0; k < rows; ++k)
            outside |= _mm512_cmp_pd_mask(_mm512_fmadd_pd(_mm512_set1_pd(rowT[k]), y, _mm512_set1_pd(rowR[k])),
                                          _mm512_set1_pd(kRowSlack), _CMP_GT_OQ);
        // Within the row before converting, then ceil(low - slack) and floor(high + slack) + 1.
        low = _mm512_sub_pd(_mm512_min_pd(low, end), slack);
        high = _mm512_add_pd(_mm512_max_pd(high, _mm512_sub_pd(first, _mm512_set1_pd(1.0))), slack);
        const __m256i cutLow = _mm512_cvt_roundpd_epi32(low, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        const __m256i cutHigh = _mm256_add_epi32(
            _mm512_cvt_roundpd_epi32(high, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), _mm256_set1_epi32(1));
        *x0 = cutLow;
        *x1 = _mm256_mask_mov_epi32(_mm256_max_epi32(cutHigh, cutLow), outside, cutLow);
    }

private:
    alignas(64) double lowP[8], lowQ[8], highP[8], highQ[8], rowR[8], rowT[8];
    int lows = 0, highs = 0, rows = 0;
};

// A kernel call's spans as three arrays, cut down to the brush's reach where one is given (ReachBounds), the
// rows left with no pixel dropped.
struct SpanRows {
    static constexpr int kCapacity = 64;  // spans in a kernel call at most (see Raster.cpp)
    alignas(64) int y[kCapacity + 8], x0[kCapacity + 8], x1[kCapacity + 8];  // eight stored at a time
    int count = 0;
    int pixels = 0;

    // Keeps the rows of the eight in `live` that have pixels, after those kept so far.
    RASTER_INLINE void keep(__m256i ys, __m256i lows, __m256i highs, __mmask8 live) {
        const __mmask8 kept = _mm256_mask_cmpgt_epi32_mask(live, highs, lows);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + count), _mm256_maskz_compress_epi32(kept, ys));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x0 + count), _mm256_maskz_compress_epi32(kept, lows));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x1 + count), _mm256_maskz_compress_epi32(kept, highs));
        count += __builtin_popcount(kept);
    }

    // From `spans` (at most kCapacity), cut down to `trim` where given.
    RASTER_INLINE void fill(const Span* spans, int spanCount, const ReachBounds* trim) {
        count = 0;
        // Eight spans (24 words: y, x0, x1 each) to a row of each array at a time.
        const __m512i pickY = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512i one = _mm512_set1_epi32(1);
        __m256i total = _mm256_setzero_si256();
        for (int i = 0; i < spanCount; i += 8) {
            const int words = 3 * (spanCount - i < 8 ? spanCount - i : 8);
            const int* from = &spans[i].y;
            const __m512i a =
                _mm512_maskz_loadu_epi32(static_cast<__mmask16>(words >= 16 ? 0xFFFFu : (1u << words) - 1u), from);
            const __m512i b = _mm512_maskz_loadu_epi32(
                static_cast<__mmask16>(words > 16 ? (1u << (words - 16)) - 1u : 0u), from + 16);
            const __m256i ys = _mm512_castsi512_si256(_mm512_permutex2var_epi32(a, pickY, b));
            __m256i lows = _mm512_castsi512_si256(_mm512_permutex2var_epi32(a, _mm512_add_epi32(pickY, one), b));
            __m256i highs = _mm512_castsi512_si256(
                _mm512_permutex2var_epi32(a, _mm512_add_epi32(pickY, _mm512_add_epi32(one, one)), b));
            if (trim) trim->cut(ys, &lows, &highs);
            const auto live = static_cast<__mmask8>((1u << (words / 3)) - 1u);
            keep(ys, lows, highs, live);
            total = _mm256_add_epi32(total, _mm256_maskz_sub_epi32(live, highs, lows));
        }
        pixels = sum(total);
    }

    // Rows [row, row + rowCount) of a triangle (rowCount at most kCapacity), walked by `edges`, cut down to
    // `trim` where given. Returns the pixels of the rows before the cut.
    RASTER_INLINE int fill(EdgeWalk& edges, int row, int rowCount, const ReachBounds* trim) {
        count = 0;
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i whole = _mm256_setzero_si256(), total = _mm256_setzero_si256();
        for (int i = 0; i < rowCount; i += 8) {
            const __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(row + i), lanes);
            __m256i lows, highs;
            edges.next(&lows, &highs);
            const auto live = static_cast<__mmask8>(rowCount - i >= 8 ? 0xFFu : (1u << (rowCount - i)) - 1u);
            whole = _mm256_add_epi32(whole, _mm256_maskz_sub_epi32(live, highs, lows));
            if (trim) trim->cut(ys, &lows, &highs);
            keep(ys, lows, highs, live);
            total = _mm256_add_epi32(total, _mm256_maskz_sub_epi32(live, highs, lows));
        }
        pixels = sum(total);
        return sum(whole);
    }

    static RASTER_INLINE int sum(__m256i v) {
        const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        const __m128i pair = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
        return _mm_cvtsi128_si32(_mm_add_epi32(pair, _mm_shuffle_epi32(pair, 0xB1)));
    }

};

// The spans' pixels as runs of eight, two runs to a group of sixteen (the next eight of a span, or a later
// span's first): where a triangle's spans are short, a group of sixteen of one span would be mostly lanes
// without a pixel. Each run is a row's, and the runs of a group never share a pixel. The runs are listed first,
// eight for every span whether it has them or not (the list moves on by the span's own count), then drawn two
// by two: where the spans end is then no branch of the drawing loop, whose spans are of every length.
struct RunList {
    // A span is at most kMaxRuns runs (a row of the widest target drawn, 32768 pixels, is more: such a span is
    // listed across several lists).
    static constexpr int kMaxRuns = 64;
    static constexpr int kCapacity = 512 + kMaxRuns + 8 + 8;
    alignas(64) int y[kCapacity], x[kCapacity], n[kCapacity];
    int count = 0;

    // Lists the runs of the rows from `*first` on (the one there from column `*column` on), while the list has
    // room for the longest span; moves both past those listed. Ends the list with an empty run, which completes
    // the last pair where the count is odd.
    RASTER_INLINE void fill(const SpanRows& rows, int* first, int* column) {
        const __m256i offsets = _mm256_setr_epi32(0, 8, 16, 24, 32, 40, 48, 56);
        const __m256i eight = _mm256_set1_epi32(8);
        count = 0;
        int i = *first, from = *column;
        for (; i < rows.count && count <= kCapacity - kMaxRuns - 16; ++i, from = i < rows.count ? rows.x0[i] : 0) {
            const int end = rows.x1[i];
            const int width = end - from < 8 * kMaxRuns ? end - from : 8 * kMaxRuns;
            const __m256i ys = _mm256_set1_epi32(rows.y[i]);
            const int runs = (width + 7) >> 3;
            for (int at = 0; at < runs; at += 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + count + at),
                                    _mm256_add_epi32(_mm256_set1_epi32(from + 8 * at), offsets));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + count + at), ys);
                const __m256i left = _mm256_sub_epi32(_mm256_set1_epi32(width - 8 * at), offsets);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + count + at),
                                    _mm256_min_epi32(_mm256_max_epi32(left, _mm256_setzero_si256()), eight));
            }
            count += runs;
            if (from + width < end) {  // the rest of a very long span: the next list's first
                from += width;
                break;
            }
        }
        *first = i;
        *column = from;
        // The empty run: a row and column listed (nothing is read or written through it).
        const int last = count > 0 ? count - 1 : 0;
        y[count] = y[last], x[count] = x[last], n[count] = 0;
    }
};

// Two runs of the list, `r` and the next: lanes 0 to 7 the first, 8 to 15 the second.
struct RunPair {
    __m512 fx, fy;
    __mmask16 live;
};

RASTER_INLINE RunPair runPair(const Consts& k, const RunList& list, int r) {
    // Each run's value in its eight lanes: the pair's two 32-bit values spread by a permute.
    const __m512i spread = _mm512_srli_epi32(k.lanes, 3);
    const auto pairOf = [&](const int* values) {
        return _mm512_permutexvar_epi32(
            spread, _mm512_castsi128_si512(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + r))));
    };
    const __m512i eight = _mm512_and_si512(k.lanes, _mm512_set1_epi32(7));
    RunPair p;
    p.fx = _mm512_cvtepi32_ps(_mm512_add_epi32(pairOf(list.x), eight));
    p.fy = _mm512_cvtepi32_ps(pairOf(list.y));
    p.live = _mm512_cmplt_epi32_mask(eight, pairOf(list.n));
    return p;
}

// A triangle of short spans, by pairs of runs (see RunList): the colour worked out at each pixel (the rows differ
// within a group). The next group is fetched before this one is drawn.
template <class Color>
void brushRuns(const Consts& k, const Shading& sh, const BrushSampler& sampler, const SpanRows& rows,
               const Color& color) {
    RunList list;
    int first = 0, column = rows.count > 0 ? rows.x0[0] : 0;
    while (first < rows.count) {
        list.fill(rows, &first, &column);
        RunPair next = runPair(k, list, 0), after = runPair(k, list, 2 < list.count ? 2 : 0);
        BrushSampler::Fetched fetched = sampler.fetch(k, next.fx, next.fy);
        BrushSampler::Fetched fetchedAfter = 2 < list.count ? sampler.fetch(k, after.fx, after.fy) : fetched;
        for (int r = 0; r < list.count; r += 2) {
            const RunPair g = next;
            const __m512i alpha = BrushSampler::alphas(k, fetched);
            // Past the list's end this fetches the last pair again (never drawn).
            next = after;
            fetched = fetchedAfter;
            after = runPair(k, list, r + 4 < list.count ? r + 4 : r);
            fetchedAfter = sampler.fetch(k, after.fx, after.fy);
            if (_mm512_mask_test_epi32_mask(g.live, alpha, alpha) == 0) continue;
            std::uint32_t* first0 = sh.target + static_cast<std::ptrdiff_t>(list.y[r]) * sh.stride + list.x[r];
            std::uint32_t* first1 = sh.target + static_cast<std::ptrdiff_t>(list.y[r + 1]) * sh.stride + list.x[r + 1];
            const auto live0 = static_cast<__mmask8>(g.live), live1 = static_cast<__mmask8>(g.live >> 8);
            const __m512i old = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi32(live0, first0)),
                                                   _mm256_maskz_loadu_epi32(live1, first1), 1);
            const __m512i out = color.blendAt(k, g.fx, g.fy, alpha, old);
            _mm256_mask_storeu_epi32(first0, live0, _mm512_castsi512_si256(out));
            _mm256_mask_storeu_epi32(first1, live1, _mm512_extracti64x4_epi64(out, 1));
        }
    }
}

template <class Color>
void brushSpans(const Consts& k, const Shading& sh, const BrushSampler& sampler, const SpanRows& rows,
                const Color& color) {
    for (int i = 0; i < rows.count; ++i) {
        brushSpan(k, sampler, color, sh.target + rows.y[i] * static_cast<std::ptrdiff_t>(sh.stride),
                  _mm512_set1_ps(static_cast<float>(rows.y[i])), rows.x0[i], rows.x1[i], sh.targetWidth);
    }
}

// A triangle's spans, by pairs of runs where they are short (fewer than 24 pixels on average: a stamp narrower
// than about fifty), else group by group along each.
template <class Color>
void brushTriangle(const Consts& k, const Shading& sh, const BrushSampler& sampler, const SpanRows& rows,
                   const Color& color) {
    if (rows.pixels < 24 * rows.count)
        brushRuns(k, sh, sampler, rows, color);
    else
        brushSpans(k, sh, sampler, rows, color);
}

bool flatColor(const Planes& p) {
    return flatPlane(p.color[0]) && flatPlane(p.color[1]) && flatPlane(p.color[2]) && flatPlane(p.color[3]);
}

// A brush stamp's rows in the painting's state.
void paintingRows(const Shading& sh, const Planes& planes, const SpanRows& rows) {
    const Consts k;
    const BrushSampler sampler(sh, planes.u, planes.v);
    Plane levels[3];
    if (flatColor(planes))
        brushTriangle(k, sh, sampler, rows, FlatBrushColor(k, sh, planes));
    else if (levelPlanes(sh, planes, levels))
        brushTriangle(k, sh, sampler, rows, LevelBrushColor(levels));
    else
        brushTriangle(k, sh, sampler, rows, VaryingBrushColor(k, sh, planes));
}

void paintingSpans(const Shading& sh, const Planes& planes, const Span* spans, int count) {
    SpanRows rows;
    rows.fill(spans, count, nullptr);
    paintingRows(sh, planes, rows);
}

// A whole triangle of a brush stamp, its rows walked here (see EdgeWalk) and cut down to the brush's reach.
std::uint64_t paintingTriangle(const Shading& sh, Triangle& t, const Planes& planes) {
    ReachBounds bounds;
    const ReachBounds* trim = bounds.setUp(sh, planes, t.corners()) ? &bounds : nullptr;
    std::uint64_t pixels = 0;
    SpanRows rows;
    EdgeWalk walk;
    const int first = t.firstRow(), end = t.endRow();
    if (walk.setUp(t.edgesAt(first), end - first)) {
        for (int row = first; row < end; row += SpanRows::kCapacity) {
            const int n = end - row < SpanRows::kCapacity ? end - row : SpanRows::kCapacity;
            pixels += static_cast<std::uint64_t>(rows.fill(walk, row, n, trim));
            if (rows.count > 0) paintingRows(sh, planes, rows);
        }
        return pixels;
    }
    Span spans[SpanRows::kCapacity];
    for (int row = first; row < end;) {
        const int n = t.spans(&row, end, spans, SpanRows::kCapacity);
        for (int i = 0; i < n; ++i) pixels += static_cast<std::uint64_t>(spans[i].x1 - spans[i].x0);
        if (n == 0) continue;
        rows.fill(spans, n, trim);
        if (rows.count > 0) paintingRows(sh, planes, rows);
    }
    return pixels;
}

// --- The screen's passes ---------------------------------------------------------------------------------
//
// Upright quads over a whole texture, shaded so that the texel comes out as it is (modulated by an opaque white
// diffuse, or selected) and written as they are or blended by their colour: the paper over the back buffer, the
// canvas composited over it, the canvas copied onto the canvas shown. Their texture coordinates vary along one
// axis each (u with the column, v with the row), so the texel columns and horizontal weights are worked out once
// for all the columns a call draws, a row's texel rows and vertical weight once per row, and a row's horizontal
// lerps kept for the rows after it that sample the same two texel rows (an enlarged texture). Where texels land
// on pixel centres one to one, they are copied. The arithmetic is that of the portable loops: the same axis
// rounding, the same 8-bit lerps (as 16-bit channels), the same blend.

// Whether a texel shaded with a diffuse of exactly 1 (a texture channel times 1, or the channel selected) comes
// out as it went in, for every 8-bit value: worked out once, with the portable loops' arithmetic.
bool shadingByOneKeepsTexels() {
    static const bool keeps = [] {
        const __m512 inv255 = _mm512_set1_ps(static_cast<float>(1.0 / 255.0)), f255 = _mm512_set1_ps(255.0f);
        const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        for (int t = 0; t < 256; t += 16) {
            const __m512i value = _mm512_add_epi32(_mm512_set1_epi32(t), lanes);
            const __m512 shaded = _mm512_mul_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(value), inv255), _mm512_set1_ps(1.0f));
            if (_mm512_cmpneq_epi32_mask(_mm512_cvtps_epi32(_mm512_mul_ps(shaded, f255)), value) != 0) return false;
        }
        return true;
    }();
    return keeps;
}

// Texel indices and weights along one axis for sixteen coordinates: linearAxis of the portable loops.
struct AxisV {
    __m512i i0, i1, weight;
};

RASTER_INLINE AxisV linearAxis(__m512 c, bool wrap, bool pot, int size, float scaled, float sizeF) {
    const __m512i last = _mm512_set1_epi32(size - 1), one = _mm512_set1_epi32(1), byte = _mm512_set1_epi32(0xFF);
    const __m512i half = _mm512_set1_epi32(128);
    AxisV a;
    if (wrap && !pot) {
        const __m512 f = _mm512_sub_ps(c, _mm512_roundscale_ps(c, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const __m512i s = _mm512_sub_epi32(
            _mm512_cvtps_epi32(_mm512_mul_ps(_mm512_mul_ps(f, _mm512_set1_ps(sizeF)), _mm512_set1_ps(256.0f))), half);
        a.weight = _mm512_and_si512(s, byte);
        __m512i i = _mm512_srai_epi32(s, 8);
        i = _mm512_mask_mov_epi32(i, _mm512_cmplt_epi32_mask(i, _mm512_setzero_si512()), last);
        i = _mm512_min_epi32(i, last);
        a.i0 = i;
        a.i1 = _mm512_maskz_add_epi32(_mm512_cmpneq_epi32_mask(i, last), i, one);
        return a;
    }
    const __m512 scaledC = _mm512_mul_ps(c, _mm512_set1_ps(scaled));
    const float limit = 1073741824.0f;  // 2^30: fixed-point texel coordinates stay in an int
    const __m512i s = _mm512_sub_epi32(
        _mm512_cvtps_epi32(wrap ? scaledC
                                : _mm512_min_ps(_mm512_max_ps(scaledC, _mm512_set1_ps(-limit)), _mm512_set1_ps(limit))),
        half);
    a.weight = _mm512_and_si512(s, byte);
    const __m512i i = _mm512_srai_epi32(s, 8), next = _mm512_add_epi32(i, one);
    if (wrap) {
        a.i0 = _mm512_and_si512(i, last);
        a.i1 = _mm512_and_si512(next, last);
    } else {
        a.i0 = _mm512_min_epi32(_mm512_max_epi32(i, _mm512_setzero_si512()), last);
        a.i1 = _mm512_min_epi32(_mm512_max_epi32(next, _mm512_setzero_si512()), last);
    }
    return a;
}

// Sixteen pixels as 16-bit channels, pixels 0 to 7 in `low`, 8 to 15 in `high` (each pixel's four channels side
// by side): what the lerps and the blend work on.
struct Wide {
    __m512i low, high;
};

RASTER_INLINE Wide widen(__m512i words) {
    return Wide{_mm512_cvtepu8_epi16(_mm512_castsi512_si256(words)),
                _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(words, 1))};
}

// Back to words; every channel is 0 to 255 (so the truncation keeps it), or saturated first where `saturate`.
RASTER_INLINE __m512i narrow(const Wide& w) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(w.low)), _mm512_cvtepi16_epi8(w.high), 1);
}

// Each pixel's 8-bit weight (the low byte of its 32-bit lane) over its four 16-bit channels.
RASTER_INLINE Wide spreadWeights(__m512i weights) {
    // Word 2p of the lanes is pixel p's weight: each pixel's four channels take it.
    const __m512i low = _mm512_srli_epi16(_mm512_and_si512(_mm512_set1_epi16(0x3C), _mm512_set_epi16(
                                                               31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                                               15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)), 1);
    const __m512i high = _mm512_add_epi16(low, _mm512_set1_epi16(16));
    return Wide{_mm512_permutexvar_epi16(low, weights), _mm512_permutexvar_epi16(high, weights)};
}

RASTER_INLINE Wide lerp(const Wide& w, const Wide& a, const Wide& b) {
    return Wide{lerp16(w.low, a.low, b.low), lerp16(w.high, a.high, b.high)};
}

// The blend by the source's colour: source x source + target x (255 - source), each rounded to 8 bits, summed
// and saturated (the alpha channel's factor is the source's alpha, its own channel).
RASTER_INLINE __m512i blendByColor(const Consts& k, const Wide& source, __m512i target) {
    const Wide t = widen(target);
    const auto half = [&](__m512i s, __m512i d) {
        return _mm512_min_epu16(_mm512_add_epi16(mul8(k, s, s), mul8(k, d, _mm512_sub_epi16(k.all255, s))), k.all255);
    };
    return narrow(Wide{half(source.low, t.low), half(source.high, t.high)});
}

// The texels at sixteen indices of a texture row: from two loads and a permute where the indices lie within 32
// texels of the first (an enlarged or kept texture, away from its wrapping seam), else gathered.
RASTER_INLINE __m512i rowTexels(const std::uint32_t* row, int width, __m512i index) {
    const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(index));
    const __m512i offset = _mm512_sub_epi32(index, _mm512_set1_epi32(first));
    if (_mm512_cmpge_epu32_mask(offset, _mm512_set1_epi32(32)) == 0) {
        const int left = width - first;  // texels from `first` to the row's end
        const auto mask = [](int n) { return static_cast<__mmask16>(n >= 16 ? 0xFFFFu : n <= 0 ? 0u : (1u << n) - 1u); };
        const __m512i a = _mm512_maskz_loadu_epi32(mask(left), row + first);
        const __m512i b = _mm512_maskz_loadu_epi32(mask(left - 16), row + first + 16);
        return _mm512_permutex2var_epi32(a, offset, b);
    }
    return _mm512_i32gather_epi32(index, row, 4);
}

// One call's columns: their texel indices and horizontal weights, sixteen columns to a row of each array.
struct PassColumns {
    static constexpr int kCapacity = 2048;
    alignas(64) int i0[kCapacity], i1[kCapacity], weight[kCapacity];
    int first = 0, count = 0;
};

// A row pair's horizontal lerps, kept for the columns [begin, end): upper and lower texel rows, sixteen pixels a
// block of two vectors each, from the call's first column on.
struct PassLerps {
    alignas(64) __m512i top[PassColumns::kCapacity / 8], bottom[PassColumns::kCapacity / 8];
    int row0 = -1, row1 = -1, begin = 0, end = 0;
};

template <bool Blend>
void passSpans(const Shading& sh, const Planes& planes, const Span* spans, int count) {
    int minX = spans[0].x0, maxX = spans[0].x1;
    for (int i = 1; i < count; ++i) {
        minX = spans[i].x0 < minX ? spans[i].x0 : minX;
        maxX = spans[i].x1 > maxX ? spans[i].x1 : maxX;
    }
    // Not upright, not over a white diffuse, or wider than kept here: the AVX2 loops.
    const bool diffuseOne = flatColor(planes) && planes.color[0].a0 == 1.0f && planes.color[1].a0 == 1.0f &&
                            planes.color[2].a0 == 1.0f;
    if (planes.v.dadx != 0.0f || planes.u.dady != 0.0f || !diffuseOne || maxX - minX > PassColumns::kCapacity - 16) {
        avx2Kernel(sh, Filter::Linear)(sh, planes, spans, count);
        return;
    }
    const Consts k;
    const __m512 zero = _mm512_setzero_ps();
    // u along the row only: fma(dady, y, fma(dadx, x, a0)) is the inner term for any row (dady is 0).
    PassColumns columns;
    columns.first = minX;
    columns.count = maxX - minX;
    const PlaneV u = broadcast(planes.u), v = broadcast(planes.v);
    // Whether every column's texel lies on its pixel centre, side by side (the texture at its own size).
    __mmask16 oneToOne = 0xFFFF;
    for (int c = 0; c < columns.count; c += 16) {
        const __m512 fx = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(minX + c), k.lanes));
        const AxisV a = linearAxis(at(u, fx, zero), sh.wrapU, sh.potU, sh.width, sh.scaledWidth, sh.widthF);
        _mm512_store_si512(columns.i0 + c, a.i0);
        _mm512_store_si512(columns.i1 + c, a.i1);
        _mm512_store_si512(columns.weight + c, a.weight);
        const int n = columns.count - c;
        const auto live = static_cast<__mmask16>(n >= 16 ? 0xFFFFu : (1u << n) - 1u);
        oneToOne &= _mm512_mask_cmpeq_epi32_mask(
                        live, a.i0, _mm512_add_epi32(_mm512_set1_epi32(_mm_cvtsi128_si32(_mm512_castsi512_si128(a.i0))), k.lanes)) |
                    static_cast<__mmask16>(~live);
        oneToOne &= _mm512_mask_cmpeq_epi32_mask(live, a.weight, _mm512_setzero_si512()) | static_cast<__mmask16>(~live);
        if (c > 0)
            oneToOne &= columns.i0[c - 1] + 1 == columns.i0[c] ? 0xFFFF : 0;
    }
    const bool copyColumns = oneToOne == 0xFFFF && columns.i0[0] + columns.count <= sh.width;
    PassLerps lerps;
    for (int i = 0; i < count; ++i) {
        const Span span = spans[i];
        const __m512 fy = _mm512_set1_ps(static_cast<float>(span.y));
        const AxisV rows = linearAxis(at(v, zero, fy), sh.wrapV, sh.potV, sh.height, sh.scaledHeight, sh.heightF);
        const int row0 = _mm_cvtsi128_si32(_mm512_castsi512_si128(rows.i0));
        const int row1 = _mm_cvtsi128_si32(_mm512_castsi512_si128(rows.i1));
        const int wy = _mm_cvtsi128_si32(_mm512_castsi512_si128(rows.weight));
        const std::uint32_t* texels0 = sh.texels + static_cast<std::ptrdiff_t>(row0) * sh.texStride;
        const std::uint32_t* texels1 = sh.texels + static_cast<std::ptrdiff_t>(row1) * sh.texStride;
        std::uint32_t* target = sh.target + static_cast<std::ptrdiff_t>(span.y) * sh.stride;
        const auto put = [&](int x, __mmask16 live, const auto& source) __attribute__((always_inline)) {
            if constexpr (Blend) {
                const __m512i old = _mm512_maskz_loadu_epi32(live, target + x);
                _mm512_mask_storeu_epi32(target + x, live, blendByColor(k, source(), old));
            } else {
                _mm512_mask_storeu_epi32(target + x, live, narrow(source()));
            }
        };
        if (wy == 0 && copyColumns) {
            // Each pixel's texel on its centre: the texels as they are.
            const std::uint32_t* from = texels0 + columns.i0[0] - minX;
            for (int x = span.x0; x < span.x1; x += 16) {
                const int n = span.x1 - x;
                const auto live = static_cast<__mmask16>(n >= 16 ? 0xFFFFu : (1u << n) - 1u);
                const __m512i texels = _mm512_maskz_loadu_epi32(live, from + x);
                if constexpr (Blend) {
                    const __m512i old = _mm512_maskz_loadu_epi32(live, target + x);
                    _mm512_mask_storeu_epi32(target + x, live, blendByColor(k, widen(texels), old));
                } else {
                    _mm512_mask_storeu_epi32(target + x, live, texels);
                }
            }
            continue;
        }
        // The horizontal lerps of this row pair over the span's columns, kept unless the last rows' cover them.
        const int begin = span.x0 - minX, end = span.x1 - minX;
        const int blockBegin = begin & ~15, blockEnd = (end + 15) & ~15;
        if (row0 != lerps.row0 || row1 != lerps.row1 || blockBegin < lerps.begin || blockEnd > lerps.end) {
            for (int c = blockBegin; c < blockEnd; c += 16) {
                const __m512i i0 = _mm512_load_si512(columns.i0 + c), i1 = _mm512_load_si512(columns.i1 + c);
                const Wide w = spreadWeights(_mm512_load_si512(columns.weight + c));
                const Wide top = lerp(w, widen(rowTexels(texels0, sh.width, i0)), widen(rowTexels(texels0, sh.width, i1)));
                const Wide bottom = lerp(w, widen(rowTexels(texels1, sh.width, i0)), widen(rowTexels(texels1, sh.width, i1)));
                lerps.top[c / 8] = top.low, lerps.top[c / 8 + 1] = top.high;
                lerps.bottom[c / 8] = bottom.low, lerps.bottom[c / 8 + 1] = bottom.high;
            }
            if (row0 != lerps.row0 || row1 != lerps.row1 || blockEnd < lerps.begin || blockBegin > lerps.end) {
                lerps.row0 = row0, lerps.row1 = row1, lerps.begin = blockBegin, lerps.end = blockEnd;
            } else {
                lerps.begin = blockBegin < lerps.begin ? blockBegin : lerps.begin;
                lerps.end = blockEnd > lerps.end ? blockEnd : lerps.end;
            }
        }
        const Wide vertical{_mm512_set1_epi16(static_cast<short>(wy)), _mm512_set1_epi16(static_cast<short>(wy))};
        // Blocks of sixteen columns from the call's first: the span's first and last are cut by masks.
        for (int c = blockBegin; c < blockEnd; c += 16) {
            const int from = c < begin ? begin - c : 0, to = end - c < 16 ? end - c : 16;
            const auto live = static_cast<__mmask16>(((1u << to) - 1u) & ~((1u << from) - 1u));
            const Wide top{lerps.top[c / 8], lerps.top[c / 8 + 1]}, bottom{lerps.bottom[c / 8], lerps.bottom[c / 8 + 1]};
            put(minX + c, live, [&] { return lerp(vertical, top, bottom); });
        }
    }
}

bool paintingBrush(const Shading& s) { return s.textured && s.brush && paintingState(s); }

// The passes passSpans takes: sampled bilinearly and wrapped or clamped, a texture without footprints (not a
// brush), the texel kept (modulated by the diffuse, or selected), written as it is or blended by its colour.
SpanKernel passKernel(const Shading& s) {
    if (!s.textured || s.footprints || !shadingByOneKeepsTexels()) return nullptr;
    const bool keeps = (s.op == ColorOp::Modulate && s.arg1 == ColorArg::Texture && s.arg2 == ColorArg::Diffuse) ||
                       (s.op == ColorOp::SelectArg1 && s.arg1 == ColorArg::Texture);
    if (!keeps) return nullptr;
    if (!s.blend) return passSpans<false>;
    if (s.src == BlendFactor::SrcColor && s.dest == BlendFactor::InvSrcColor) return passSpans<true>;
    return nullptr;
}

}  // namespace

bool avx512Built() { return true; }

SpanKernel avx512Kernel(const Shading& shading, Filter filter) {
    if (filter == Filter::Linear && paintingBrush(shading)) return paintingSpans;
    if (filter == Filter::Linear)
        if (SpanKernel pass = passKernel(shading)) return pass;
    return avx2Kernel(shading, filter);
}

TriangleKernel avx512TriangleKernel(const Shading& shading) {
    return paintingBrush(shading) ? paintingTriangle : nullptr;
}

}  // namespace raster::detail

#else

namespace raster::detail {

// Built without AVX-512: there is no such path.
bool avx512Built() { return false; }
SpanKernel avx512Kernel(const Shading& shading, Filter filter) { return avx2Kernel(shading, filter); }
TriangleKernel avx512TriangleKernel(const Shading&) { return nullptr; }

}  // namespace raster::detail

#endif
