#pragma once
// One triangle of a quad made ready for the pixel loops: exact coverage as row spans, and the planes that
// interpolate its texture coordinates and colour. Internal to the stamp core.
//
// Coverage: corners snapped to 1/256 pixel (round to nearest, ties to even), pixel (i, j) sampled at its centre,
// which is the snapped grid point (256 i, 256 j) once the half pixel is taken off the corners. A sample on an
// edge belongs to the triangle when the edge is a left edge (the inside lies to its right) or a top edge
// (horizontal, the inside below it; y runs down). Edge functions are evaluated in 64-bit integers, so two
// triangles that share an edge never both take, and never both miss, a pixel on it.
//
// Interpolation: per triangle, in 32-bit floats, in the same steps as GL's software rasteriser sets up its
// planes (relative to the first corner, with the half-pixel offset folded in); a value at pixel (x, y) is
// fma(dady, y, fma(dadx, x, a0)).

#include <cstdint>

#include "raster/Raster.h"

namespace raster::detail {

// Corners farther out than this (in pixels) are not drawn: 64-bit edge functions stay exact up to here.
inline constexpr float kMaxCoordinate = 1'000'000.0f;

struct Plane {
    float a0 = 0.0f, dadx = 0.0f, dady = 0.0f;
};

// Channels in memory order of a colour word: blue, green, red, alpha.
struct Planes {
    Plane u, v;
    Plane color[4];
};

// Pixels [x0, x1) of row y.
struct Span {
    int y, x0, x1;
};

// A sloped edge's function at a row: a row's pixels lie at or right of column -floor(m / size) for a left edge
// (the inside to its right), at or left of floor(m / size) for a right edge; m grows by `step` a row down.
struct EdgeFunction {
    std::int64_t m = 0, step = 0, size = 1;
};

// A triangle's sloped edges at a row (one or two of each kind), and its columns inside the clip.
struct EdgeFunctions {
    EdgeFunction left[2], right[2];
    int leftCount = 0, rightCount = 0;
    int firstColumn = 0, endColumn = 0;
};

// A quad corner as a triangle corner: colour levels c to c * (float nearest 1/255), as GL's vertex fetch does.
FloatVertex toFloatVertex(const Vertex& v);

class Triangle {
public:
    // False when the triangle covers no sample: degenerate, not finite, too far out, or outside the clip.
    bool setUp(const FloatVertex& a, const FloatVertex& b, const FloatVertex& c, const Rect& clip);
    // The interpolation planes (computed on first call).
    const Planes& planes();
    // True when the texture is shrunk over this triangle (more than one texel per pixel): the minification
    // filter applies. `width`, `height`: the texture's size.
    bool minified(int width, int height);
    // The corners, as set up (turned clockwise on the screen).
    const FloatVertex* corners() const { return v_; }
    // Rows the triangle may cover inside the clip, [firstRow, endRow).
    int firstRow() const { return firstRow_; }
    int endRow() const { return endRow_; }
    // Columns it may cover inside the clip, [firstColumn, endColumn).
    int firstColumn() const { return clipX0_; }
    int endColumn() const { return clipX1_; }
    // The sloped edges at row `row` (spans() walks them from row to row; a SIMD loop may walk several rows at
    // once from these).
    EdgeFunctions edgesAt(int row) const;
    // Fills up to `capacity` spans for rows from `*row` on, below `rowLimit` (and endRow()), clipped; returns
    // how many, and moves `*row` past the rows done. Call again while `*row` is below both.
    int spans(int* row, int rowLimit, Span* out, int capacity);

private:
    // The column bound of one sloped edge at the current row, kept exactly: floor(m / size) and its remainder,
    // where m is the edge function at column 0 of the row (the fill rule's bias included) and size the
    // magnitude of its column coefficient; stepped row by row.
    struct Edge {
        std::int64_t q = 0, r = 0, qStep = 0, rStep = 0, size = 1;
        void next();
    };

    void startEdges(int row);

    FloatVertex v_[3];
    std::int64_t x_[3] = {}, y_[3] = {};  // snapped, in 1/256 pixel, pixel centres on the grid
    // Left edges (the inside to their right) bound a row's first column at -q, right edges its last at q.
    // A triangle has one or two of each; horizontal edges bound rows only, which setUp takes care of.
    Edge left_[2], right_[2];
    int leftCount_ = 0, rightCount_ = 0;
    int edgeRow_ = 0;  // the row the edges stand at, once started
    bool edgesStarted_ = false;
    int firstRow_ = 0, endRow_ = 0;
    int clipX0_ = 0, clipX1_ = 0;
    bool planesDone_ = false;
    Planes planes_;
};

}  // namespace raster::detail
