#pragma once
// The CPU side of every stamp: the brush quad's corners through world * view * projection into clip space, and
// from clip space onto a target's pixels the way GL's viewport maps them. Both devices transform their quads
// here (the GL device hands clip space to GL, the CPU device hands pixels to the stamp core), and so can a tool
// that wants the player's exact stamp positions.
//
// Arithmetic: 32-bit floats, the row-vector product summed left to right, then x = fma(xc, W/2, W/2) and
// y = fma(-yc, H/2, H/2) (clip-space y points up, pixel rows down), with one rounding each, as GL's software
// rasteriser computes it. Same input, same pixels on every machine.

#include "gfx/Device.h"
#include "gfx/Matrix.h"
#include "raster/Raster.h"

namespace gfx {

// One corner in clip space: position (x, y, w; z is dropped, every quad lies at z = 0), colour, first texture
// coordinate pair.
struct ClipVertex {
    float x, y, w;
    ColorWord color;
    float u, v;
};
static_assert(sizeof(ClipVertex) == 24);

// `corner` (a brush vertex) through `m` (world * view * projection, row vectors).
ClipVertex toClipSpace(const Matrix& m, const Vertex& corner);

// Four clip-space corners (strip order) onto a width x height target's pixels. Only affine corners (w = 1,
// as every quad of the player) land where GL puts them: w is not divided by.
raster::Quad toTargetPixels(const ClipVertex* corners, std::uint32_t width, std::uint32_t height);

}  // namespace gfx
