#include "raster/Triangle.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raster::detail {

namespace {

constexpr std::int64_t kSubpixels = 256;
const float kInv255 = static_cast<float>(1.0 / 255.0);

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t snap(float coordinate) {
    // The half pixel comes off first, so that pixel centres fall on the grid; ties round to even, as the
    // CPU's conversion does.
    const double scaled = static_cast<double>((coordinate - 0.5f) * 256.0f);
#if defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(scaled));  // llrint, without the call
#else
    return std::llrint(scaled);
#endif
}

bool usable(const FloatVertex& v) {
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate;  // false for NaN too
}

Plane plane(float a0, float a1, float a2, float dx01o, float dy01o, float dx20o, float dy20o, float x0c,
            float y0c) {
    const float da01 = a0 - a1;
    const float da20 = a2 - a0;
    Plane p;
    p.dadx = da01 * dy20o - da20 * dy01o;
    p.dady = da20 * dx01o - da01 * dx20o;
    p.a0 = a0 - (p.dadx * x0c + p.dady * y0c);
    return p;
}

}  // namespace

FloatVertex toFloatVertex(const Vertex& v) {
    FloatVertex f;
    f.x = v.x;
    f.y = v.y;
    for (int c = 0; c < 4; ++c) f.color[c] = static_cast<float>((v.color >> (8 * c)) & 0xFFu) * kInv255;
    f.u = v.u;
    f.v = v.v;
    return f;
}

void Triangle::Edge::next() {
    // Without a comparison, which the compiler makes a branch: whether the remainder carries is as good as
    // random from row to row.
    q += qStep;
    r += rStep;
    const std::int64_t carry = (size - 1 - r) >> 63;  // all ones when r >= size
    r -= size & carry;
    q -= carry;
}

bool Triangle::setUp(const FloatVertex& a, const FloatVertex& b, const FloatVertex& c, const Rect& clip) {
    if (!usable(a) || !usable(b) || !usable(c)) return false;
    const FloatVertex* v[3] = {&a, &b, &c};
    std::int64_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = snap(v[i]->x);
        y[i] = snap(v[i]->y);
    }
    const std::int64_t area = (x[0] - x[1]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[0] - y[1]);
    if (area == 0) return false;
    if (area < 0) {
        // Turned the other way: the first two corners swap, which keeps the inside on the same side of every
        // edge (and is the order in which the interpolation planes are then set up).
        std::swap(v[0], v[1]);
        std::swap(x[0], x[1]);
        std::swap(y[0], y[1]);
    }

    const std::int64_t minX = std::min({x[0], x[1], x[2]}), maxX = std::max({x[0], x[1], x[2]});
    const std::int64_t minY = std::min({y[0], y[1], y[2]}), maxY = std::max({y[0], y[1], y[2]});
    // Pixel i's sample is at 256 i: the samples inside the bounds.
    const std::int64_t firstColumn = -floorDiv(-minX, kSubpixels), lastColumn = floorDiv(maxX, kSubpixels);
    // A horizontal bottom edge (two corners on the lowest y; the inside above it) does not own the samples on
    // it: the row it lies on, if any, is not drawn.
    const bool flatBottom = (y[0] == maxY) + (y[1] == maxY) + (y[2] == maxY) >= 2;
    const std::int64_t firstRow = -floorDiv(-minY, kSubpixels);
    const std::int64_t lastRow = floorDiv(flatBottom ? maxY - 1 : maxY, kSubpixels);
    const std::int64_t x0 = std::max<std::int64_t>(firstColumn, clip.x0);
    const std::int64_t x1 = std::min<std::int64_t>(lastColumn + 1, clip.x1);
    const std::int64_t y0 = std::max<std::int64_t>(firstRow, clip.y0);
    const std::int64_t y1 = std::min<std::int64_t>(lastRow + 1, clip.y1);
    if (x0 >= x1 || y0 >= y1) return false;
    clipX0_ = static_cast<int>(x0);
    clipX1_ = static_cast<int>(x1);
    firstRow_ = static_cast<int>(y0);
    endRow_ = static_cast<int>(y1);

    for (int i = 0; i < 3; ++i) {
        v_[i] = *v[i];
        x_[i] = x[i];
        y_[i] = y[i];
    }
    edgesStarted_ = false;
    planesDone_ = false;
    return true;
}

EdgeFunctions Triangle::edgesAt(int row) const {
    EdgeFunctions edges;
    edges.firstColumn = clipX0_;
    edges.endColumn = clipX1_;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Edge P -> Q with the inside positive: E(X, Y) = (X - Px) A + (Y - Py) B.
        const std::int64_t A = y_[j] - y_[i];
        const std::int64_t B = -(x_[j] - x_[i]);
        if (A == 0) continue;  // horizontal: its rows are already cut (setUp)
        // Top-left rule: a sample exactly on a left edge (A > 0) is in, so the inside is E + 1 > 0 there and
        // E > 0 on a right edge: E + bias >= 0. At column x of the row: m + k x >= 0.
        const std::int64_t k = kSubpixels * A;
        EdgeFunction& e = A > 0 ? edges.left[edges.leftCount++] : edges.right[edges.rightCount++];
        e.m = -x_[i] * A + (kSubpixels * row - y_[i]) * B + (A > 0 ? 0 : -1);
        e.step = kSubpixels * B;
        e.size = k > 0 ? k : -k;
    }
    return edges;
}

void Triangle::startEdges(int row) {
    const EdgeFunctions edges = edgesAt(row);
    const auto start = [](const EdgeFunction& f, Edge& e) {
        e.size = f.size;
        e.q = floorDiv(f.m, e.size);
        e.r = f.m - e.q * e.size;
        e.qStep = floorDiv(f.step, e.size);
        e.rStep = f.step - e.qStep * e.size;
    };
    leftCount_ = edges.leftCount;
    rightCount_ = edges.rightCount;
    for (int i = 0; i < leftCount_; ++i) start(edges.left[i], left_[i]);
    for (int i = 0; i < rightCount_; ++i) start(edges.right[i], right_[i]);
    edgeRow_ = row;
    edgesStarted_ = true;
}

namespace {

// The rows of a triangle with `L` left and `R` right edges, the edges in locals (registers) meanwhile. Rows
// with no pixel inside give no span.
template <int L, int R, class Edge>
int walkRows(Edge* left, Edge* right, int clipX0, int clipX1, int* row, int endRow, Span* out, int capacity) {
    Edge l[L], r[R];
    for (int i = 0; i < L; ++i) l[i] = left[i];
    for (int i = 0; i < R; ++i) r[i] = right[i];
    int y = *row, n = 0;
    for (; y < endRow && n < capacity; ++y) {
        std::int64_t lo = clipX0, hi = clipX1 - 1;
        for (int i = 0; i < L; ++i) lo = std::max(lo, -l[i].q);
        for (int i = 0; i < R; ++i) hi = std::min(hi, r[i].q);
        // Written whatever, kept only when not empty: no branch to mispredict at the triangle's tips.
        out[n] = Span{y, static_cast<int>(lo), static_cast<int>(hi) + 1};
        n += lo <= hi;
        for (int i = 0; i < L; ++i) l[i].next();
        for (int i = 0; i < R; ++i) r[i].next();
    }
    for (int i = 0; i < L; ++i) left[i] = l[i];
    for (int i = 0; i < R; ++i) right[i] = r[i];
    *row = y;
    return n;
}

}  // namespace

int Triangle::spans(int* row, int rowLimit, Span* out, int capacity) {
    if (!edgesStarted_ || edgeRow_ != *row) startEdges(*row);
    const int endRow = rowLimit < endRow_ ? rowLimit : endRow_;
    int n = 0;
    if (leftCount_ == 1 && rightCount_ == 1)
        n = walkRows<1, 1>(left_, right_, clipX0_, clipX1_, row, endRow, out, capacity);
    else if (leftCount_ == 1)
        n = walkRows<1, 2>(left_, right_, clipX0_, clipX1_, row, endRow, out, capacity);
    else
        n = walkRows<2, 1>(left_, right_, clipX0_, clipX1_, row, endRow, out, capacity);
    edgeRow_ = *row;
    return n;
}

const Planes& Triangle::planes() {
    if (planesDone_) return planes_;
    planesDone_ = true;
    const FloatVertex& p0 = v_[0];
    const FloatVertex& p1 = v_[1];
    const FloatVertex& p2 = v_[2];
    const float dx01 = p0.x - p1.x, dy01 = p0.y - p1.y;
    const float dx20 = p2.x - p0.x, dy20 = p2.y - p0.y;
    const float e = dx01 * dy20;
    const float f = dy01 * dx20;
    const float ooa = 1.0f / (e - f);
    if (!std::isfinite(ooa)) {
        // Too thin to tell apart in floats, though it covers samples: the first corner's values throughout.
        planes_.u = Plane{p0.u, 0.0f, 0.0f};
        planes_.v = Plane{p0.v, 0.0f, 0.0f};
        for (int c = 0; c < 4; ++c) planes_.color[c] = Plane{p0.color[c], 0.0f, 0.0f};
        return planes_;
    }
    const float dx20o = dx20 * ooa, dy20o = dy20 * ooa, dx01o = dx01 * ooa, dy01o = dy01 * ooa;
    const float x0c = p0.x - 0.5f, y0c = p0.y - 0.5f;
    planes_.u = plane(p0.u, p1.u, p2.u, dx01o, dy01o, dx20o, dy20o, x0c, y0c);
    planes_.v = plane(p0.v, p1.v, p2.v, dx01o, dy01o, dx20o, dy20o, x0c, y0c);
    for (int c = 0; c < 4; ++c)
        planes_.color[c] = plane(p0.color[c], p1.color[c], p2.color[c], dx01o, dy01o, dx20o, dy20o, x0c, y0c);
    return planes_;
}

bool Triangle::minified(int width, int height) {
    const Planes& p = planes();
    // The level of detail the GL rasteriser takes: the largest texel step along x or y.
    const float rho = std::max({std::fabs(p.u.dadx * static_cast<float>(width)),
                                std::fabs(p.u.dady * static_cast<float>(width)),
                                std::fabs(p.v.dadx * static_cast<float>(height)),
                                std::fabs(p.v.dady * static_cast<float>(height))});
    return rho > 1.0f;
}

}  // namespace raster::detail
