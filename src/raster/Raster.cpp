#include "raster/Raster.h"

#include <algorithm>
#include <cmath>

#include "raster/Shading.h"
#include "raster/Triangle.h"

namespace raster {

namespace {

// The AVX2 loops also use fused multiply-adds (every AVX2 CPU but a rare few has them).
bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Spans handed to a kernel at a time: a 64-row triangle in one call, and a small stack buffer.
constexpr int kSpanCapacity = 64;

}  // namespace

bool simdAvailable(Simd simd) {
    if (simd == Simd::Portable) return true;
    static const bool avx2 = cpuHasAvx2() && detail::avx2Kernel(detail::Shading{}, Filter::Linear) != nullptr;
    return avx2;
}

Simd bestSimd() { return simdAvailable(Simd::Avx2) ? Simd::Avx2 : Simd::Portable; }

const char* simdName(Simd simd) { return simd == Simd::Avx2 ? "AVX2" : "portable"; }

void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, const Rect& clip,
               Simd simd) {
    detail::RowSet rows;
    rows.clip = detail::clipToTarget(target, clip);
    detail::drawRows(target, state, quads, count, rows, simd);
}

void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, Simd simd) {
    drawQuads(target, state, quads, count, Rect{0, 0, target.width, target.height}, simd);
}

void fill(const Target& target, std::uint32_t color, const Rect& clip) {
    detail::RowSet rows;
    rows.clip = detail::clipToTarget(target, clip);
    detail::fillRows(target, color, rows);
}

void fill(const Target& target, std::uint32_t color) { fill(target, color, Rect{0, 0, target.width, target.height}); }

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
    }
    s.op = state.colorOp;
    s.arg1 = state.arg1;
    s.arg2 = state.arg2;
    s.blend = state.blend;
    s.src = state.srcBlend;
    s.dest = state.destBlend;
    return s;
}

void drawRows(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, const RowSet& rows,
              Simd simd) {
    if (!target.pixels || !quads || rows.clip.x0 >= rows.clip.x1 || rows.clip.y0 >= rows.clip.y1) return;
    const Shading shading = resolve(target, state);
    SpanKernel linear = nullptr, point = nullptr;
    if (simd == Simd::Avx2 && simdAvailable(Simd::Avx2)) {
        linear = avx2Kernel(shading, Filter::Linear);
        point = avx2Kernel(shading, Filter::Point);
    } else {
        linear = portableKernel(shading, Filter::Linear);
        point = portableKernel(shading, Filter::Point);
    }
    const bool oneFilter = state.minFilter == state.magFilter;
    const float clipTop = static_cast<float>(rows.clip.y0) - 1.0f;
    const float clipBottom = static_cast<float>(rows.clip.y1) + 1.0f;

    Span spans[kSpanCapacity];
    Triangle triangle;
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (std::size_t q = 0; q < count; ++q) {
        const Vertex* c = quads[q].corner;
        const float top = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
        const float bottom = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
        if (!(bottom >= clipTop && top <= clipBottom)) continue;  // NaN corners are dropped here too
        if (rows.bandPeriod > 1) {
            // A quad that lies wholly in bands of other passes costs no set-up.
            const int first = std::max(rows.clip.y0, static_cast<int>(std::floor(top)));
            const int b = first / rows.bandHeight;
            const int ahead = ((rows.band - b % rows.bandPeriod) + rows.bandPeriod) % rows.bandPeriod;
            const int owned = ahead == 0 ? first : (b + ahead) * rows.bandHeight;
            if (static_cast<float>(owned) > bottom) continue;
        }
        for (const auto& corners : kCorners) {
            if (!triangle.setUp(c[corners[0]], c[corners[1]], c[corners[2]], rows.clip)) continue;
            SpanKernel kernel = linear;
            if (shading.textured) {
                const Filter filter = oneFilter ? state.minFilter
                                                : (triangle.minified(shading.width, shading.height) ? state.minFilter
                                                                                                    : state.magFilter);
                kernel = filter == Filter::Linear ? linear : point;
            }
            int row = triangle.firstRow();
            while (row < triangle.endRow()) {
                const int n = triangle.spans(rows, &row, spans, kSpanCapacity);
                if (n > 0) kernel(shading, triangle.planes(), spans, n);
            }
        }
    }
}

void fillRows(const Target& target, std::uint32_t color, const RowSet& rows) {
    if (!target.pixels) return;
    for (int y = rows.clip.y0; y < rows.clip.y1; ++y) {
        if (!rows.owns(y)) continue;
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        std::fill(row + rows.clip.x0, row + rows.clip.x1, color);
    }
}

}  // namespace detail

}  // namespace raster
