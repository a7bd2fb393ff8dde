#pragma once
// raster — the stamp core: textured, tinted quads rasterised on the CPU into BGRA8 images.
//
// What it is for: everything the player draws is one brush quad, stamped thousands of times per frame with a
// colour, a blend mode and a transform. This core draws exactly that subset, fast, with no device and no window:
// the CPU graphics device (gfx::SoftDevice) draws through it, and so can a tool (the painter's canvas). It uses
// only the standard library and threads.
//
// Use:
//   1. Describe the image to draw into (a Target: BGRA8 words 0xAARRGGBB, row 0 at the top) and, if any, the
//      texture to sample (a Texture, same layout).
//   2. Fill a DrawState: the texture, the stage colour operation and its two arguments, blending, filtering and
//      addressing.
//   3. Build Quads in target pixel coordinates (x to the right, y down; pixel (i, j) is the square
//      [i, i+1) x [j, j+1) with its centre at (i + 0.5, j + 0.5)), corners in strip order top-left, top-right,
//      bottom-left, bottom-right, each with a colour word and texture coordinates (0..1 spans the texture).
//   4. Call drawQuads (one thread, optionally inside a clip rectangle) or queue them on a Renderer (all cores,
//      see Renderer.h).
//
// What it draws (the same pixels as GL's software rasteriser, llvmpipe, draws for the same quads, bit for bit,
// as long as a quad stays inside the target, but for jittered brush stamps: see the last point):
//   - Each quad is the two triangles (0, 1, 2) and (2, 1, 3). Coverage is exact: corners snapped to 1/256
//     pixel, pixel centres sampled, ties broken by the top-left rule (a pixel on an edge belongs to the triangle
//     right of a left edge or below a top edge, never to both, never to neither).
//   - Colours and texture coordinates are interpolated linearly per triangle in 32-bit floats with fused
//     multiply-adds (so a quad with four different corner colours is not bilinear across its diagonal).
//   - Sampling: bilinear (8.8 fixed-point coordinates, 8-bit weights, rounded 8-bit lerps) or point, of the one
//     level, with wrap or clamp addressing. No texture reads as opaque white.
//   - Stage colour operations MODULATE, BLENDDIFFUSEALPHA (by the interpolated diffuse alpha), SELECTARG1,
//     SELECTARG2 and DISABLE (the diffuse colour and alpha as they are), over the arguments TEXTURE and
//     DIFFUSE, in floats; the result's alpha is the texture's. The result is rounded to 8 bits per channel.
//   - Blending off, or the classic factors: source x factor and target x factor each rounded to 8 bits, summed,
//     saturated; for the alpha channel the colour factors take the source alpha.
//   - Quads are affine: positions are final pixel positions (no w, no perspective, no depth). A caller that has
//     clip-space corners (-1..1, y up) lands on GL's pixels with x = fma(xc, W/2, W/2), y = fma(-yc, H/2, H/2).
//   - Jittered brush stamps, within a level: a brush (a one-colour texture with sides of powers of two, wrapped,
//     sampled bilinearly) shaded BLENDDIFFUSEALPHA of DIFFUSE over TEXTURE and alpha-blended, on a triangle
//     whose corners share one alpha but not one colour. Its shaded colour is then affine over the triangle,
//     and is interpolated as such (three planes in levels, worked out once per triangle) rather than shaded
//     pixel by pixel; a pixel may come out a level off where the shading pixel by pixel lands near a half.
//     It is what the painting draws most, and this makes the AVX2 brush loop about 15 % quicker on it.
//   - A triangle that crosses the target's edge is drawn whole (only the pixels inside are touched). GL cuts
//     such a triangle at the edge first, which moves its other edges and planes by a rounding: a caller that
//     wants GL's pixels there too cuts it the same way and draws the pieces as FloatTriangles (the CPU device
//     does, with gfx::clipTriangle).
//
// Results are deterministic: the same pixels on every run, for any thread count, and on the portable, AVX2 and
// AVX-512 paths alike (the fastest path the CPU has is chosen at run time).
//
// What it does not do: mipmaps, depth, perspective-correct interpolation, mirror or border addressing,
// textures larger than 32768 pixels on a side. Nothing is allocated by drawQuads.
//
// How it fails: it does not. Quads that are degenerate, not finite or beyond +-1,000,000 pixels are skipped;
// empty or missing images draw nothing. The caller keeps every image alive and unchanged (except by the draws
// themselves) while it is drawn into or sampled.

#include <cstddef>
#include <cstdint>

namespace raster {

// An image drawn into: `stride` words from one row to the next. Borrowed; the caller owns the pixels.
struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Where a one-colour texture's alphas are not all 0, bounded by an octagon in texel units (made with its
// footprints by describeOneColor). Texel (i, j) covers the square [i, i + 1] x [j, j + 1]; the square of every
// texel whose footprint holds an alpha above 0 lies within a s + b t <= limit[k] for the eight directions
// (a, b) = (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1). Where a stamp samples outside
// it, the brush's alpha is 0 and the pixel stays as it was: the loops need not draw it.
struct Reach {
    bool known = false;  // false: no bound (alpha 0 nowhere, or nothing worked out)
    int limit[8] = {};
};

// An image sampled, read only, same layout. No pixels: every texel is opaque white.
struct Texture {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    // Optional, for speed, made by describeOneColor from these pixels and kept with them: where every texel
    // has one colour (a brush: one colour, a shaped alpha), each texel's 2 x 2 bilinear footprint of alphas,
    // and that colour. Wrapped bilinear sampling then reads one word per pixel. The pixels drawn are the same
    // with or without it; stale footprints (the pixels changed since) give wrong ones.
    const std::uint32_t* footprints = nullptr;
    std::uint32_t color = 0;  // 0x00RRGGBB
    // Where those footprints are not all 0 (with them, from describeOneColor): the loops leave out the pixels a
    // stamp samples outside it. The same pixels with or without it; a stale one gives wrong ones.
    Reach reach = {};
};

// Where every texel of `texture` has the same colour: true, that colour in `*color` and in `footprints`
// (width * height words) each texel's alpha and those of its right, lower and lower-right neighbours, wrapping
// at the edges, in bytes 0 to 3, and (if `reach` is given) where those are not all 0. False (nothing written)
// otherwise, or for an empty texture.
bool describeOneColor(const Texture& texture, std::uint32_t* footprints, std::uint32_t* color,
                      Reach* reach = nullptr);

enum class ColorOp : std::uint8_t { Modulate, BlendDiffuseAlpha, SelectArg1, SelectArg2, Disable };
enum class ColorArg : std::uint8_t { Texture, Diffuse };
// The classic blend factors, with their classic numbers.
enum class BlendFactor : std::uint8_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSaturate = 11,
};
enum class Filter : std::uint8_t { Point, Linear };
enum class Address : std::uint8_t { Wrap, Clamp };

struct DrawState {
    Texture texture;  // no pixels: opaque white
    ColorOp colorOp = ColorOp::Modulate;
    ColorArg arg1 = ColorArg::Texture;
    ColorArg arg2 = ColorArg::Diffuse;
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor destBlend = BlendFactor::Zero;
    Filter minFilter = Filter::Linear;  // where the texture is shrunk
    Filter magFilter = Filter::Linear;  // where it is enlarged
    Address addressU = Address::Wrap;
    Address addressV = Address::Wrap;
};

// The state the painting stamps its brush with: the diffuse (the stamp's colour) over `brush`'s colour by the
// diffuse's alpha, blended over the target by the brush's alpha; linear filtering and wrap addressing. The brush
// loops are made for it (with footprints on `brush`, see describeOneColor).
DrawState paintingState(const Texture& brush);

struct Vertex {
    float x = 0.0f, y = 0.0f;  // target pixels
    std::uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB
    float u = 0.0f, v = 0.0f;
};

// Corners in strip order: top-left, top-right, bottom-left, bottom-right.
struct Quad {
    Vertex corner[4];
};

// A triangle corner whose colour channels are floats from 0 to 1 (blue, green, red, alpha), for corners whose
// colours fall between 8-bit levels: those a GL-style clipper makes when it cuts a triangle at the target's edge.
// A colour word c gives the same pixels as channels c / 255 (as 8-bit level times the float nearest 1/255).
struct FloatVertex {
    float x = 0.0f, y = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float u = 0.0f, v = 0.0f;
};

// One triangle, drawn with the same coverage rule and interpolation as each half of a Quad.
struct FloatTriangle {
    FloatVertex corner[3];
};

// The two triangles a quad is drawn as, (0, 1, 2) and (2, 1, 3), into out[0] and out[1]: drawn as triangles,
// they give the quad's pixels.
void quadTriangles(const Quad& quad, FloatTriangle* out);

// A rectangle of pixels, half-open: x0 <= x < x1, y0 <= y < y1.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The implementations of the pixel loops. All give the same pixels. Avx512 has loops of its own for the brush
// stamps (sixteen pixels at a time) and takes the AVX2 loops for everything else.
enum class Simd : std::uint8_t { Portable, Avx2, Avx512 };
// The fastest path this CPU runs.
Simd bestSimd();
// Whether this build has the path and this CPU and its operating system run it (AVX2 with FMA; AVX-512 F, BW,
// DQ and VL as well, with the vector registers' state saved by the system).
bool simdAvailable(Simd simd);
const char* simdName(Simd simd);

// Draws the quads in order on the calling thread, touching only pixels inside `clip` (and the target).
void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count, const Rect& clip,
               Simd simd = bestSimd());
// The same over the whole target.
void drawQuads(const Target& target, const DrawState& state, const Quad* quads, std::size_t count,
               Simd simd = bestSimd());
// Draws triangles in order, the same way.
void drawTriangles(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count,
                   const Rect& clip, Simd simd = bestSimd());
void drawTriangles(const Target& target, const DrawState& state, const FloatTriangle* triangles, std::size_t count,
                   Simd simd = bestSimd());
// Whether drawing `quad` with `state` sets every pixel of `target` to a value that does not depend on what was
// there: blending off, the target not sampled, and the quad an upright rectangle (corners 0 and 1 on one row,
// 0 and 2 on one column, 3 opposite 0) over the whole target, its corners finite and within the range drawn. A
// caller may then leave out a fill it was about to make of the target (a clear that the next draw covers).
bool coversTarget(const Target& target, const DrawState& state, const Quad& quad);

// Sets every pixel inside `clip` (and the target) to `color`.
void fill(const Target& target, std::uint32_t color, const Rect& clip);
void fill(const Target& target, std::uint32_t color);

// Copies `source` into `target` with its top-left pixel at (x, y); what falls outside the target is left out.
// The images must not overlap.
void copy(const Target& target, const Target& source, int x, int y);

}  // namespace raster
