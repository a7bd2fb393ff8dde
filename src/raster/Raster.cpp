#include "raster/Raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "raster/Shading.h"
#include "raster/Triangle.h"

namespace raster {

namespace {

// What the processor and the operating system let the SIMD loops use. An instruction set counts only where the
// system saves its registers on a switch of tasks (XCR0, read with xgetbv once CPUID says the system manages
// it): a kernel may otherwise leave it off, and the first instruction would fault.
struct CpuFeatures {
    bool avx2 = false;    // with FMA
    bool avx512 = false;  // F, BW, DQ and VL
};

CpuFeatures detectCpuFeatures() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    const bool osxsave = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0, fma = (c & (1u << 12)) != 0;
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) return f;
    unsigned xcr0Low = 0, xcr0High = 0;
    asm volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    const bool ymmSaved = (xcr0Low & 0x06u) == 0x06u;  // SSE and AVX state
    const bool zmmSaved = (xcr0Low & 0xE6u) == 0xE6u;  // and the mask registers, upper halves, upper sixteen
    __cpuid_count(7, 0, a, b, c, d);
    const auto bit = [&](int n) { return (b & (1u << n)) != 0; };
    f.avx2 = ymmSaved && fma && bit(5);
    f.avx512 = f.avx2 && zmmSaved && bit(16) && bit(17) && bit(30) && bit(31);  // F, DQ, BW, VL
#endif
    return f;
}

const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = detectCpuFeatures();
    return features;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Spans handed to a kernel at a time: a 64-row triangle in one call, and a small stack buffer.
constexpr int kSpanCapacity = 64;

// A quad's two triangles are drawn together only where they span this many columns or fewer: there a row is a
// group of eight pixels or two, and the group saved at the diagonal is much of it. On larger quads choosing
// each lane's planes and a loop on each side of the diagonal cost about what the group saves.
constexpr int kPairColumns = 12;

// The AVX-512 loop that walks a triangle's rows eight at a time takes triangles of more rows or columns than
// these; a smaller one (a small stamp's triangle drawn alone, as where a band's edge cuts its quad) costs that
// loop more to set up than the span loop takes to draw it. A wide sliver (a large stamp's, cut by a band's edge)
// stays with it: its rows fill groups of sixteen.
constexpr int kWholeTriangleMinRows = 8;
constexpr int kWholeTriangleMinColumns = 16;

}  // namespace

bool simdAvailable(Simd simd) {
    // A path this build compiled without has no kernels (its file is empty of them).
    static const bool avx2 = cpuFeatures().avx2 && detail::avx2Kernel(detail::Shading{}, Filter::Linear) != nullptr;
    static const bool avx512 = avx2 && cpuFeatures().avx512 && detail::avx512Built();
    switch (simd) {
        case Simd::Portable: return true;
        case Simd::Avx2: return avx2;
        case Simd::Avx512: return avx512;
    }
    return false;
}

Simd bestSimd() {
    return simdAvailable(Simd::Avx512) ? Simd::Avx512 : simdAvailable(Simd::Avx2) ? Simd::Avx2 : Simd::Portable;
}

const char* simdName(Simd simd) {
    switch (simd) {
        case Simd::Avx2: return "AVX2";
        case Simd::Avx512: return "AVX-512";
        default: return "portable";
    }
}

void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, const Rect& clip,
               Simd simd) {
    detail::drawRows(target, state, quads, count, detail::clipToTarget(target, clip), simd);
}

void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, Simd simd) {
    drawQuads(target, state, quads, count, Rect{0, 0, target.width, target.height}, simd);
}

void drawTriangles(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count,
                   const Rect& clip, Simd simd) {
    detail::drawRows(target, state, triangles, count, detail::clipToTarget(target, clip), simd);
}

void drawTriangles(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count,
                   Simd simd) {
    drawTriangles(target, state, triangles, count, Rect{0, 0, target.width, target.height}, simd);
}

void fill(const Target& target, std::uint32_t color, const Rect& clip) {
    detail::fillRows(target, color, detail::clipToTarget(target, clip));
}

void fill(const Target& target, std::uint32_t color) { fill(target, color, Rect{0, 0, target.width, target.height}); }

void copy(const Target& target, const Target& source, int x, int y) {
    detail::copyRows(target, Texture{source.pixels, source.width, source.height, source.stride}, x, y,
                     detail::clipToTarget(target, Rect{x, y, x + source.width, y + source.height}));
}

bool coversTarget(const Target& target, const DrawState& state, const Quad& quad) {
    if (state.blend || !target.pixels || target.width <= 0 || target.height <= 0 ||
        state.texture.pixels == target.pixels)
        return false;
    const Vertex* c = quad.corner;
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(c[i].x) <= detail::kMaxCoordinate && std::fabs(c[i].y) <= detail::kMaxCoordinate))
            return false;  // not drawn at all (NaN too)
    if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[2].x || c[1].x != c[3].x) return false;
    // Every pixel centre lies strictly inside such a rectangle, snapped to 1/256 pixel or not; the top-left rule
    // gives each to exactly one of the two triangles along the diagonal.
    return std::min(c[0].x, c[1].x) <= 0.0f && std::max(c[0].x, c[1].x) >= static_cast<float>(target.width) &&
           std::min(c[0].y, c[2].y) <= 0.0f && std::max(c[0].y, c[2].y) >= static_cast<float>(target.height);
}

void quadTriangles(const Quad& quad, FloatTriangle* out) {
    const FloatVertex v[4] = {detail::toFloatVertex(quad.corner[0]), detail::toFloatVertex(quad.corner[1]),
                              detail::toFloatVertex(quad.corner[2]), detail::toFloatVertex(quad.corner[3])};
    out[0] = FloatTriangle{{v[0], v[1], v[2]}};
    out[1] = FloatTriangle{{v[2], v[1], v[3]}};
}

bool describeOneColor(const Texture& texture, std::uint32_t* footprints, std::uint32_t* color, Reach* reach) {
    const int w = texture.width, h = texture.height;
    if (!texture.pixels || w <= 0 || h <= 0 || !footprints) return false;
    const auto texel = [&](int x, int y) { return texture.pixels[static_cast<std::ptrdiff_t>(y) * texture.stride + x]; };
    const std::uint32_t one = texel(0, 0) & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((texel(x, y) & 0x00FFFFFFu) != one) return false;
    for (int y = 0; y < h; ++y) {
        const int below = y + 1 == h ? 0 : y + 1;
        for (int x = 0; x < w; ++x) {
            const int right = x + 1 == w ? 0 : x + 1;
            footprints[static_cast<std::ptrdiff_t>(y) * w + x] = (texel(x, y) >> 24) | (texel(right, y) >> 24) << 8 |
                                                                 (texel(x, below) >> 24) << 16 |
                                                                 (texel(right, below) >> 24) << 24;
        }
    }
    *color = one;
    if (reach) {
        // The octagon's limits: each direction's largest value over the corners of the squares of the texels
        // whose footprints are not all 0.
        static constexpr int kA[8] = {1, 1, 0, -1, -1, -1, 0, 1}, kB[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        Reach r;
        for (int k = 0; k < 8; ++k) r.limit[k] = INT_MIN;
        bool any = false, everywhere = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (footprints[static_cast<std::ptrdiff_t>(y) * w + x] == 0) {
                    everywhere = false;
                    continue;
                }
                any = true;
                for (int k = 0; k < 8; ++k)
                    r.limit[k] = std::max(r.limit[k], kA[k] * x + kB[k] * y + std::max(kA[k], 0) + std::max(kB[k], 0));
            }
        // A texture transparent throughout has no texel to bound (and is drawn as it is: nothing changes); one
        // with no transparent footprint has nothing to leave out.
        r.known = any && !everywhere;
        *reach = r;
    }
    return true;
}

DrawState paintingState(const Texture& brush) {
    DrawState state;
    state.texture = brush;
    state.colorOp = ColorOp::BlendDiffuseAlpha;
    state.arg1 = ColorArg::Diffuse;
    state.arg2 = ColorArg::Texture;
    state.blend = true;
    state.srcBlend = BlendFactor::SrcAlpha;
    state.destBlend = BlendFactor::InvSrcAlpha;
    return state;
}

namespace detail {

Rect clipToTarget(const Target& target, const Rect& clip) {
    Rect r;
    r.x0 = std::max(clip.x0, 0);
    r.y0 = std::max(clip.y0, 0);
    r.x1 = std::min(clip.x1, target.width);
    r.y1 = std::min(clip.y1, target.height);
    return r;
}

Shading resolve(const Target& target, const DrawState& state) {
    Shading s;
    s.target = target.pixels;
    s.stride = target.stride;
    s.targetWidth = target.width;
    const Texture& t = state.texture;
    s.textured = t.pixels != nullptr && t.width > 0 && t.height > 0 && t.width <= 32768 && t.height <= 32768;
    if (s.textured) {
        s.texels = t.pixels;
        s.texStride = t.stride;
        s.width = t.width;
        s.height = t.height;
        s.wrapU = state.addressU == Address::Wrap;
        s.wrapV = state.addressV == Address::Wrap;
        s.potU = powerOfTwo(t.width);
        s.potV = powerOfTwo(t.height);
        s.scaledWidth = static_cast<float>(t.width * 256);
        s.scaledHeight = static_cast<float>(t.height * 256);
        s.widthF = static_cast<float>(t.width);
        s.heightF = static_cast<float>(t.height);
        if (t.footprints && s.wrapU && s.wrapV) {
            s.footprints = t.footprints;
            s.color = t.color & 0x00FFFFFFu;
            s.brush = s.potU && s.potV;
            if (s.brush) s.reach = t.reach;
        }
    }
    s.op = state.colorOp;
    s.arg1 = state.arg1;
    s.arg2 = state.arg2;
    s.blend = state.blend;
    s.src = state.srcBlend;
    s.dest = state.destBlend;
    return s;
}

namespace {

// One draw's shading and kernels, and the triangle being drawn: shared by quads and triangles.
class Drawer {
public:
    Drawer(const Target& target, const DrawState& state, const Rect& clip, Simd simd)
        : shading_(resolve(target, state)), state_(state), clip_(clip) {
        if (!simdAvailable(simd)) simd = Simd::Portable;
        linear_ = spanKernel(simd, Filter::Linear);
        point_ = spanKernel(simd, Filter::Point);
        // Small stamps' pairs of triangles take the AVX2 loop on the AVX-512 path too: their rows are a group of
        // eight or two, and a group of sixteen (a gather of sixteen) would be mostly lanes without a pixel.
        if (shading_.textured && simd != Simd::Portable) pair_ = avx2PairKernel(shading_);
        // The AVX-512 brush loop takes whole triangles: it walks their rows itself, several at a time, and
        // draws only where the brush's alpha may be above 0 (the portable loops, the reference, draw every
        // pixel).
        if (simd == Simd::Avx512) whole_ = avx512TriangleKernel(shading_);
        // Triangles too small for it take the AVX2 span loop, as small pairs do, for the same reason.
        smallLinear_ = whole_ ? avx2Kernel(shading_, Filter::Linear) : linear_;
    }

    // False when no row of the clip lies between `top` and `bottom` (NaN corners too): nothing to set up.
    bool mayCover(float top, float bottom) const {
        return bottom >= static_cast<float>(clip_.y0) - 1.0f && top <= static_cast<float>(clip_.y1) + 1.0f;
    }

    std::uint64_t pixels() const { return pixels_; }

    void draw(const FloatVertex* v) {
        if (triangle_[0].setUp(v[0], v[1], v[2], clip_)) draw(triangle_[0]);
    }

    // Two triangles, one after the other: where a kernel draws both at once and they are small, row by row
    // (for a quad's two, or any two that share an edge, each row's two spans then meet).
    void drawTwo(const FloatVertex& a0, const FloatVertex& a1, const FloatVertex& a2, const FloatVertex& b0,
                 const FloatVertex& b1, const FloatVertex& b2) {
        const bool first = triangle_[0].setUp(a0, a1, a2, clip_);
        const bool second = triangle_[1].setUp(b0, b1, b2, clip_);
        if (first && second && pair_ && columns(triangle_[0], triangle_[1]) <= kPairColumns &&
            filter(triangle_[0]) == Filter::Linear && filter(triangle_[1]) == Filter::Linear) {
            drawPair();
            return;
        }
        if (first) draw(triangle_[0]);
        if (second) draw(triangle_[1]);
    }

private:
    SpanKernel spanKernel(Simd simd, Filter filter) const {
        switch (simd) {
            case Simd::Avx512: return avx512Kernel(shading_, filter);
            case Simd::Avx2: return avx2Kernel(shading_, filter);
            default: return portableKernel(shading_, filter);
        }
    }

    static int columns(const Triangle& a, const Triangle& b) {
        return std::max(a.endColumn(), b.endColumn()) - std::min(a.firstColumn(), b.firstColumn());
    }

    Filter filter(Triangle& t) const {
        if (state_.minFilter == state_.magFilter) return state_.minFilter;
        return t.minified(shading_.width, shading_.height) ? state_.minFilter : state_.magFilter;
    }

    void draw(Triangle& t) {
        const Filter f = !shading_.textured ? Filter::Linear : filter(t);
        SpanKernel kernel = f == Filter::Linear ? linear_ : point_;
        if (whole_ && f == Filter::Linear) {
            if (t.endRow() - t.firstRow() > kWholeTriangleMinRows ||
                t.endColumn() - t.firstColumn() > kWholeTriangleMinColumns) {
                pixels_ += whole_(shading_, t, t.planes());
                return;
            }
            kernel = smallLinear_;
        }
        int row = t.firstRow();
        while (row < t.endRow()) {
            const int n = t.spans(&row, t.endRow(), spans_[0], kSpanCapacity);
            // Counted whole: the pixels left out are drawn, with an alpha of 0.
            for (int i = 0; i < n; ++i) pixels_ += static_cast<std::uint64_t>(spans_[0][i].x1 - spans_[0][i].x0);
            if (n > 0) kernel(shading_, t.planes(), spans_[0], n);
        }
    }

    // Both triangles' rows, kSpanCapacity rows at a time, each row's two spans joined where they meet (which
    // they do on every row both cover, unless the quad is folded over itself). Drawn in the same order per
    // pixel as one triangle after the other: the first triangle's span of a row before the second's.
    void drawPair() {
        const Planes planes[2] = {triangle_[0].planes(), triangle_[1].planes()};
        int row[2] = {triangle_[0].firstRow(), triangle_[1].firstRow()};
        const int endRow = std::max(triangle_[0].endRow(), triangle_[1].endRow());
        for (int y = std::min(row[0], row[1]); y < endRow; y += kSpanCapacity) {
            const int limit = y + kSpanCapacity;
            int count[2] = {0, 0};
            for (int t = 0; t < 2; ++t)
                if (row[t] < limit && row[t] < triangle_[t].endRow())
                    count[t] = triangle_[t].spans(&row[t], limit, spans_[t], kSpanCapacity);
            int n = 0;
            for (int i = 0, j = 0; i < count[0] || j < count[1];) {
                const Span* a = i < count[0] ? &spans_[0][i] : nullptr;
                const Span* b = j < count[1] ? &spans_[1][j] : nullptr;
                if (a && (!b || a->y < b->y)) {
                    pairs_[n++] = PairSpan{a->y, a->x0, a->x1, a->x1, 0}, ++i;
                } else if (b && (!a || b->y < a->y)) {
                    pairs_[n++] = PairSpan{b->y, b->x0, b->x1, b->x1, 1}, ++j;
                } else if (a->x1 == b->x0) {
                    pairs_[n++] = PairSpan{a->y, a->x0, a->x1, b->x1, 0}, ++i, ++j;
                } else if (b->x1 == a->x0) {
                    pairs_[n++] = PairSpan{a->y, b->x0, b->x1, a->x1, 1}, ++i, ++j;
                } else {
                    pairs_[n++] = PairSpan{a->y, a->x0, a->x1, a->x1, 0}, ++i;
                    pairs_[n++] = PairSpan{b->y, b->x0, b->x1, b->x1, 1}, ++j;
                }
            }
            if (n > 0) pair_(shading_, planes, pairs_, n);
            for (int i = 0; i < n; ++i) pixels_ += static_cast<std::uint64_t>(pairs_[i].x1 - pairs_[i].x0);
        }
    }

    Shading shading_;
    const DrawState& state_;
    Rect clip_;
    SpanKernel linear_ = nullptr, point_ = nullptr;
    PairKernel pair_ = nullptr;
    // The loop that draws a brush triangle whole (see whole_'s set-up).
    TriangleKernel whole_ = nullptr;
    SpanKernel smallLinear_ = nullptr;  // where whole_ is set: the loop for the triangles too small for it
    Triangle triangle_[2];
    Span spans_[2][kSpanCapacity];
    PairSpan pairs_[2 * kSpanCapacity];
    std::uint64_t pixels_ = 0;  // covered so far
};

}  // namespace

std::uint64_t drawRows(const Target& target, const DrawState& state, const Quad* quads, std::size_t count,
                       const Rect& clip, Simd simd) {
    if (!target.pixels || !quads || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return 0;
    Drawer drawer(target, state, clip, simd);
    for (std::size_t q = 0; q < count; ++q) {
        const Vertex* c = quads[q].corner;
        const float top = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
        const float bottom = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
        if (!drawer.mayCover(top, bottom)) continue;
        const FloatVertex v[4] = {toFloatVertex(c[0]), toFloatVertex(c[1]), toFloatVertex(c[2]), toFloatVertex(c[3])};
        drawer.drawTwo(v[0], v[1], v[2], v[2], v[1], v[3]);
    }
    return drawer.pixels();
}

std::uint64_t drawRows(const Target& target, const DrawState& state, const FloatTriangle* triangles,
                       std::size_t count, const Rect& clip, Simd simd) {
    if (!target.pixels || !triangles || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return 0;
    Drawer drawer(target, state, clip, simd);
    const auto mayCover = [&](const FloatTriangle& t) {
        const FloatVertex* c = t.corner;
        return drawer.mayCover(std::min({c[0].y, c[1].y, c[2].y}), std::max({c[0].y, c[1].y, c[2].y}));
    };
    // Two by two: a list of quads' triangles (quadTriangles) draws as the quads would.
    std::size_t t = 0;
    for (; t + 1 < count; t += 2) {
        const bool first = mayCover(triangles[t]), second = mayCover(triangles[t + 1]);
        if (first && second)
            drawer.drawTwo(triangles[t].corner[0], triangles[t].corner[1], triangles[t].corner[2],
                           triangles[t + 1].corner[0], triangles[t + 1].corner[1], triangles[t + 1].corner[2]);
        else if (first || second)
            drawer.draw(triangles[first ? t : t + 1].corner);
    }
    if (t < count && mayCover(triangles[t])) drawer.draw(triangles[t].corner);
    return drawer.pixels();
}

std::uint64_t copyRows(const Target& target, const Texture& source, int x, int y, const Rect& clip) {
    if (!target.pixels || !source.pixels || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return 0;
    for (int row = clip.y0; row < clip.y1; ++row)
        std::memcpy(target.pixels + static_cast<std::ptrdiff_t>(row) * target.stride + clip.x0,
                    source.pixels + static_cast<std::ptrdiff_t>(row - y) * source.stride + (clip.x0 - x),
                    static_cast<std::size_t>(clip.x1 - clip.x0) * 4);
    return static_cast<std::uint64_t>(clip.x1 - clip.x0) * static_cast<std::uint64_t>(clip.y1 - clip.y0);
}

std::uint64_t fillRows(const Target& target, std::uint32_t color, const Rect& clip) {
    if (!target.pixels || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return 0;
    for (int y = clip.y0; y < clip.y1; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        std::fill(row + clip.x0, row + clip.x1, color);
    }
    return static_cast<std::uint64_t>(clip.x1 - clip.x0) * static_cast<std::uint64_t>(clip.y1 - clip.y0);
}

}  // namespace detail

}  // namespace raster
