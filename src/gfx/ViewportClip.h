#pragma once
// Triangles that cross the edge of the target, cut there as GL's geometry clipper cuts them, so that the CPU
// device covers the same pixels as the GL device along every edge of such a triangle.
//
// Why: GL clips a triangle reaching outside the clip volume against its planes (x = +-w, y = +-w) and draws the
// remaining polygon as a fan; the new corners, computed in floats, move the triangle's other edges by a
// rounding unit and give its interpolation planes other roundings, which decide pixels whose values lie that
// close to a boundary. Reproducing the cut, with the new corners' float colours, reproduces those pixels.
//
// Arithmetic, as the GL pipeline does it: planes in the order x <= w, x >= -w, y <= w, y >= -w of GL's clip
// space (whose y is ours negated); distances as dot products summed left to right; a new corner at
// out + t (in - out); its window position x * W/2 + W/2 in two roundings; the fan (v[i-1], v[i], v[0]),
// skipping the triangles of no area that follow others.

#include <cstdint>

#include "gfx/QuadTransform.h"
#include "raster/Raster.h"

namespace gfx {

// True when the corner lies inside the clip volume's x and y planes (w = 1).
bool insideClipVolume(const ClipVertex& corner);

// The triangle (a, b, c) in target pixels: itself when it lies inside the target, else its cut pieces.
// Returns how many were written to `out` (0 to kMaxPieces), which must hold kMaxPieces.
constexpr int kMaxPieces = 5;
int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::uint32_t width,
                 std::uint32_t height, raster::FloatTriangle* out);

}  // namespace gfx
