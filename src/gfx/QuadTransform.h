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

// `corner` (a brush vertex) through `matrix` (world * view * projection, row vectors). Inline, so that the
// result is written straight into the caller's batch: returned from a call, it was stored piecewise and then
// copied whole, and the copy waited for the stores (four times a stamp).
inline ClipVertex toClipSpace(const Matrix& matrix, const Vertex& corner) {
    const float(*m)[4] = matrix.m;
    const Vertex& v = corner;
    ClipVertex out;
    out.x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
    out.y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
    out.w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
    out.color = v.diffuse;
    out.u = v.tu0;
    out.v = v.tv0;
    return out;
}

// Four clip-space corners (strip order) onto a width x height target's pixels. Only affine corners (w = 1,
// as every quad of the player) land where GL puts them: w is not divided by.
raster::Quad toTargetPixels(const ClipVertex* corners, std::uint32_t width, std::uint32_t height);

}  // namespace gfx
