#pragma once
// What the pixel loops read for one draw: the target, the texture with its addressing resolved, the colour
// operation and the blend, and the kernels that shade spans. Internal to the stamp core.
//
// Three implementations of the loops exist: PortableKernels.cpp (plain C++, the reference), Avx2Kernels.cpp
// (eight pixels at a time, compiled for AVX2 and only called where the CPU has it) and Avx512Kernels.cpp (the
// brush stamps sixteen at a time, for AVX-512). They compute the same integer and float operations in the same
// order, so they give the same pixels; each SIMD set hands the states it has no loop for to the one below.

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
    // Such a texture with sides of powers of two (a brush): the AVX2 brush loops sample it. Worked out once per
    // draw, as the loops ask for every triangle.
    bool brush = false;
    // Where such a brush's alphas are not all 0 (Texture::reach).
    Reach reach;

    ColorOp op = ColorOp::Modulate;
    ColorArg arg1 = ColorArg::Texture, arg2 = ColorArg::Diffuse;

    bool blend = false;
    BlendFactor src = BlendFactor::One, dest = BlendFactor::Zero;
};

Shading resolve(const Target& target, const DrawState& state);

// The painting's state: the diffuse over the texture by the diffuse's alpha, blended by the source's alpha.
bool paintingState(const Shading& s);

// A brush stamp painted with corners of their own colours but one alpha (the painting's jittered stamps): the
// shaded colour, t + a (d - t) for the texture's one colour t and the diffuse d of alpha a, is then affine over
// the triangle, and both kinds of loops interpolate it as three planes in levels (blue, green, red; a pixel's
// level is its plane's value at it, rounded to nearest even and saturated), in place of interpolating the
// diffuse and shading it pixel by pixel. The two agree to a small fraction of a level: a pixel may come out one
// level off where the shading lands on a half. False (`levels` untouched) for every other triangle, flat ones
// included, which keep the shading pixel by pixel. Linear sampling only.
bool levelPlanes(const Shading& s, const Planes& planes, Plane levels[3]);

// Shades `count` spans of one triangle with the given filter.
using SpanKernel = void (*)(const Shading&, const Planes&, const Span*, int count);

SpanKernel portableKernel(const Shading& shading, Filter filter);
// Null when this build has no AVX2 loops; the caller checks the CPU.
SpanKernel avx2Kernel(const Shading& shading, Filter filter);

// Pixels [x0, x1) of row y of a quad's two triangles at once, where they meet on the row at `split`: pixels left
// of it are shaded with planes[left], the rest with planes[1 - left]. A row only one triangle covers has its
// split at x1. Where a row's two spans do not meet (a quad folded over itself), each is a PairSpan of its own.
struct PairSpan {
    int y, x0, split, x1;
    int left;
};

// Shades `count` rows of a quad's two triangles (`planes`: the first's, the second's), one group of pixels
// across the seam between them where the loop works on several at a time.
using PairKernel = void (*)(const Shading&, const Planes* planes, const PairSpan*, int count);

// The AVX2 loop drawing a quad's two triangles together, for the states that have one (the brushes sampled
// bilinearly); null for the others, which draw triangle by triangle.
PairKernel avx2PairKernel(const Shading& shading);

// The AVX-512 loops (Avx512Kernels.cpp): the painting's brush stamps sixteen pixels at a time; every other state
// gets avx2Kernel's, and so do the small stamps drawn two triangles at once (avx2PairKernel). Only called where
// the CPU has AVX-512 and this build has the loops (avx512Built).
bool avx512Built();
SpanKernel avx512Kernel(const Shading& shading, Filter filter);

// Draws one triangle whole (bilinear), its rows from `triangle`, leaving out the pixels that sample the brush
// outside its reach (Shading::reach); returns the pixels its rows cover (those left out included).
using TriangleKernel = std::uint64_t (*)(const Shading&, Triangle& triangle, const Planes&);
// The AVX-512 loop that does so for the painting's brush stamps; null for other states.
TriangleKernel avx512TriangleKernel(const Shading& shading);

}  // namespace raster::detail

namespace raster::detail {

// Draws the quads in order, touching only pixels inside `clip`, which lies within the target (a Renderer band,
// or a caller's clip rectangle). Returns how many pixels the primitives covered there (a pixel drawn twice
// counts twice), for the Renderer's counts.
std::uint64_t drawRows(const Target& target, const DrawState& state, const Quad* quads, std::size_t count,
                       const Rect& clip, Simd simd);
std::uint64_t drawRows(const Target& target, const DrawState& state, const FloatTriangle* triangles,
                       std::size_t count, const Rect& clip, Simd simd);
// Returns the pixels set.
std::uint64_t fillRows(const Target& target, std::uint32_t color, const Rect& clip);
// The pixels of `clip` from `source` placed with its top-left pixel at (x, y); `clip` lies within the target
// and the placed source. Returns the pixels copied.
std::uint64_t copyRows(const Target& target, const Texture& source, int x, int y, const Rect& clip);
// The target's rectangle cut down to `clip`.
Rect clipToTarget(const Target& target, const Rect& clip);

}  // namespace raster::detail
