#pragma once
// What the pixel loops read for one draw: the target, the texture with its addressing resolved, the colour
// operation and the blend, and the kernels that shade spans. Internal to the stamp core.
//
// Two implementations of the loops exist: PortableKernels.cpp (plain C++, the reference) and Avx2Kernels.cpp
// (eight pixels at a time, compiled for AVX2 and only called where the CPU has it). They compute the same
// integer and float operations in the same order, so they give the same pixels; the AVX2 set hands the states
// it has no loop for to the portable one.

#include <cstdint>

#include "raster/Raster.h"
#include "raster/Triangle.h"

namespace raster::detail {

struct Shading {
    std::uint32_t* target = nullptr;
    int stride = 0;
    int targetWidth = 0;  // a row's pixels may be read and written back up to here (x < targetWidth)

    bool textured = false;
    const std::uint32_t* texels = nullptr;
    int texStride = 0;
    int width = 1, height = 1;
    bool wrapU = true, wrapV = true;
    bool potU = true, potV = true;  // power-of-two sides wrap with a mask
    float scaledWidth = 256.0f, scaledHeight = 256.0f;  // size * 256: coordinates to 8.8 fixed point
    float widthF = 1.0f, heightF = 1.0f;
    // Wrapped bilinear sampling of a one-colour texture: the alphas' footprints (width words a row) and the
    // colour (see Texture::footprints). Null otherwise.
    const std::uint32_t* footprints = nullptr;
    std::uint32_t color = 0;

    ColorOp op = ColorOp::Modulate;
    ColorArg arg1 = ColorArg::Texture, arg2 = ColorArg::Diffuse;

    bool blend = false;
    BlendFactor src = BlendFactor::One, dest = BlendFactor::Zero;
};

Shading resolve(const Target& target, const DrawState& state);

// Shades `count` spans of one triangle with the given filter.
using SpanKernel = void (*)(const Shading&, const Planes&, const Span*, int count);

SpanKernel portableKernel(const Shading& shading, Filter filter);
// Null when this build has no AVX2 loops; the caller checks the CPU.
SpanKernel avx2Kernel(const Shading& shading, Filter filter);

}  // namespace raster::detail

namespace raster::detail {

// Draws the quads in order, touching only pixels inside `clip`, which lies within the target (a Renderer band,
// or a caller's clip rectangle).
void drawRows(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, const Rect& clip,
              Simd simd);
void drawRows(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count,
              const Rect& clip, Simd simd);
void fillRows(const Target& target, std::uint32_t color, const Rect& clip);
// The target's rectangle cut down to `clip`.
Rect clipToTarget(const Target& target, const Rect& clip);

}  // namespace raster::detail
