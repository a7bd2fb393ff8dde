#pragma once
// gfx — our immediate-mode graphics device.
//
// What it is for: every pixel the player shows goes through `gfx::Device`, a small device API with the
// operations and enumerator values of a classic fixed-function 3D device: render, texture-stage and sampler
// states, textures and render targets, render-to-surface passes, one vertex buffer with lock/unlock, world/view/
// projection transforms, stream source, vertex format, drawPrimitive, clear, begin/end scene, present and
// read-back. The numeric values of every enumerator are those the rest of the player (and its data) speaks.
//
// What it does not do: lighting, depth buffers, mipmaps, shaders of the caller's own, more than one stream, or
// any vertex format but the brush's (position, diffuse colour, two texture coordinate pairs; 32 bytes).
//
// How it fails: every operation that can fail returns a `Result`; negative means failure (`succeeded()` and
// `failed()` test it). Objects are plain handles owned by the device; `release` gives one back. Using a released
// or unknown handle is a failure result, never a crash.
//
// Implementations: `BatchingDevice` holds what the drawing devices share (handles, argument checks,
// render-to-surface, the quad transform, the batch); on it `GlDevice` (OpenGL 3.3 core) and `SoftDevice` (our
// CPU stamp core) draw, and `RecordingDevice` (tests) stores nothing and records every call, so that tests check
// exact call sequences against the same argument checks and can make a chosen call fail.

#include <cstdint>

#include "gfx/Matrix.h"

namespace gfx {

using Result = std::int32_t;
constexpr Result Ok = 0;
constexpr Result Fail = static_cast<Result>(0x80004005u);           // generic failure
constexpr Result InvalidCall = static_cast<Result>(0x8876086Cu);    // bad handle or argument
constexpr Result NotFound = static_cast<Result>(0x88760B64u);       // missing or unreadable file
constexpr Result OutOfVideoMemory = static_cast<Result>(0x8876017Cu);
inline bool succeeded(Result r) { return r >= 0; }
inline bool failed(Result r) { return r < 0; }

// Handles: 0 is "none". Each kind has its own number space.
enum class TextureId : std::uint32_t { None = 0 };
enum class SurfaceId : std::uint32_t { None = 0 };
enum class VertexBufferId : std::uint32_t { None = 0 };
enum class RenderToSurfaceId : std::uint32_t { None = 0 };

// A 32-bit colour word: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7 (bytes blue, green, red, alpha
// in memory).
using ColorWord = std::uint32_t;

enum class RenderState : std::uint32_t {
    ZEnable = 7,
    ShadeMode = 9,
    ZWriteEnable = 14,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    AlphaBlendEnable = 27,
    SpecularEnable = 29,
    Lighting = 137,
    LocalViewer = 142,
    ScissorTestEnable = 174,
};

enum class TextureStageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};

enum class SamplerState : std::uint32_t {
    AddressU = 1,
    AddressV = 2,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};

enum class TransformType : std::uint32_t {
    View = 2,
    Projection = 3,
    World = 256,
};

enum class PrimitiveType : std::uint32_t {
    TriangleList = 4,
    TriangleStrip = 5,
};

// Values of the states above. Plain constants: states carry unsigned 32-bit values of several kinds.
namespace value {
constexpr std::uint32_t False = 0;
constexpr std::uint32_t True = 1;
}  // namespace value

namespace blend {
constexpr std::uint32_t Zero = 1;
constexpr std::uint32_t One = 2;
constexpr std::uint32_t SrcColor = 3;
constexpr std::uint32_t InvSrcColor = 4;
constexpr std::uint32_t SrcAlpha = 5;
constexpr std::uint32_t InvSrcAlpha = 6;
constexpr std::uint32_t DestAlpha = 7;
constexpr std::uint32_t InvDestAlpha = 8;
constexpr std::uint32_t DestColor = 9;
constexpr std::uint32_t InvDestColor = 10;
constexpr std::uint32_t SrcAlphaSat = 11;
constexpr std::uint32_t Last = SrcAlphaSat;  // factors run from Zero to Last
}  // namespace blend

namespace textureOp {  // colour operations of a texture stage
constexpr std::uint32_t Disable = 1;
constexpr std::uint32_t SelectArg1 = 2;
constexpr std::uint32_t SelectArg2 = 3;
constexpr std::uint32_t Modulate = 4;
constexpr std::uint32_t BlendDiffuseAlpha = 12;
}  // namespace textureOp

namespace textureArg {  // arguments of a texture stage operation
constexpr std::uint32_t Diffuse = 0;
constexpr std::uint32_t Current = 1;
constexpr std::uint32_t Texture = 2;
}  // namespace textureArg

namespace filter {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Point = 1;
constexpr std::uint32_t Linear = 2;
}  // namespace filter

namespace address {  // texture addressing of a sampler, per axis
constexpr std::uint32_t Wrap = 1;
constexpr std::uint32_t Mirror = 2;
constexpr std::uint32_t Clamp = 3;
constexpr std::uint32_t Border = 4;
constexpr std::uint32_t MirrorOnce = 5;
}  // namespace address

namespace cull {
constexpr std::uint32_t None = 1;
}
namespace shade {
constexpr std::uint32_t Gouraud = 2;
}
namespace zbuffer {
constexpr std::uint32_t True = 1;
}

namespace clearFlag {
constexpr std::uint32_t Target = 1;
constexpr std::uint32_t ZBuffer = 2;
constexpr std::uint32_t Stencil = 4;
}  // namespace clearFlag

namespace fvf {
constexpr std::uint32_t Xyz = 0x002;
constexpr std::uint32_t Diffuse = 0x040;
constexpr std::uint32_t Tex2 = 0x200;
constexpr std::uint32_t Brush = Xyz | Diffuse | Tex2;  // 578: the one vertex format of the player
}  // namespace fvf

namespace usage {
constexpr std::uint32_t RenderTarget = 0x1;
constexpr std::uint32_t WriteOnly = 0x8;
}  // namespace usage

enum class Format : std::uint32_t {
    A8R8G8B8 = 21,
    D24S8 = 75,
    D16 = 80,
};

// The one vertex layout the device draws (32 bytes).
struct Vertex {
    float x, y, z;
    ColorWord diffuse;
    float tu0, tv0;
    float tu1, tv1;
};
static_assert(sizeof(Vertex) == 32);

struct SurfaceDesc {
    Format format = Format::A8R8G8B8;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // --- resources ---------------------------------------------------------------------------------------
    // A texture of one level. With usage::RenderTarget it can be drawn into (through its level-0 surface).
    virtual Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, Format format,
                                 TextureId* out) = 0;
    // A texture from a JPEG, TGA or PNG file. NotFound (and no texture) when the file is missing or unreadable.
    virtual Result createTextureFromFile(const char* path, TextureId* out) = 0;
    // Replaces every pixel of a texture: `bgra` holds width x height pixels (the texture's size), top row first.
    // Draws already made with the old pixels keep them.
    virtual Result fillTexture(TextureId texture, const std::uint8_t* bgra) = 0;
    virtual Result createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                               SurfaceId* out) = 0;
    // A new reference to level `level` (only 0 exists) of a texture; release it when done.
    virtual Result getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) = 0;
    virtual Result getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) = 0;
    // A new reference to the back buffer (1024 x 768 in the player); release it when done.
    virtual Result getBackBuffer(SurfaceId* out) = 0;
    virtual Result createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                                      VertexBufferId* out) = 0;
    // Lock gives a writable pointer to the whole buffer until unlock.
    virtual Result lock(VertexBufferId buffer, void** data) = 0;
    virtual Result unlock(VertexBufferId buffer) = 0;
    // A render-to-surface helper for targets of the given size and format.
    virtual Result createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format,
                                         bool depthStencil, Format depthFormat, RenderToSurfaceId* out) = 0;
    // Opens a scene on `surface` (whole surface as viewport); endScene restores the previous render target.
    virtual Result beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) = 0;
    virtual Result endRenderToSurface(RenderToSurfaceId helper) = 0;

    virtual void release(TextureId texture) = 0;
    virtual void release(SurfaceId surface) = 0;
    virtual void release(VertexBufferId buffer) = 0;
    virtual void release(RenderToSurfaceId helper) = 0;

    // --- frame -------------------------------------------------------------------------------------------
    virtual Result setRenderTarget(std::uint32_t index, SurfaceId surface) = 0;
    // Clears the whole current render target (flags from clearFlag).
    virtual Result clear(std::uint32_t flags, ColorWord color, float z, std::uint32_t stencil) = 0;
    virtual Result beginScene() = 0;
    virtual Result endScene() = 0;
    // Shows the back buffer (in a window: scaled to fit, aspect kept).
    virtual Result present() = 0;
    // Copies a surface's pixels as BGRA bytes, top row first, width * 4 bytes per row.
    virtual Result readPixels(SurfaceId surface, std::uint8_t* bgra) = 0;

    // --- state and drawing ---------------------------------------------------------------------------------
    virtual Result setRenderState(RenderState state, std::uint32_t value) = 0;
    virtual Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) = 0;
    virtual Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) = 0;
    virtual Result setTexture(std::uint32_t stage, TextureId texture) = 0;
    virtual Result setTransform(TransformType type, const Matrix& matrix) = 0;
    virtual Result setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                                   std::uint32_t stride) = 0;
    virtual Result setFvf(std::uint32_t fvf) = 0;
    virtual Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
};

}  // namespace gfx
