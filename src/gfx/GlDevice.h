#pragma once
// `GlDevice`: the graphics device on OpenGL 3.3 core (through libepoxy), the one that really draws.
//
// What it does: emulates the fixed-function subset the player uses with one shader source, specialised per
// colour operation on first use: stage-0 colour ops MODULATE, BLENDDIFFUSEALPHA, SELECTARG1/2 (and DISABLE) over
// TEXTURE, DIFFUSE and CURRENT (= diffuse at stage 0); stage-0 alpha is the texture's alpha (opaque white when no
// texture is bound); stage 1 passes the colour through. Blending with the classic factors (for the alpha channel
// the colour factors take the source alpha, as in GL), point or bilinear sampling of the top level with the
// chosen addressing, clears, render targets, render-to-surface passes, read-back and presentation.
//
// Batching: each drawPrimitive transforms the brush quad's four corners on the CPU (world * view * projection,
// row vectors) and appends them, with their colours and texture coordinates, to a preallocated batch. The batch
// is drawn with one glDrawElements when a state that changes pixels changes (texture, blending, stage ops,
// sampler, render target), on clear, read-back, present, the start or end of a render-to-surface pass, and when
// it is full. Transforms, stream source and vertex-buffer updates need no flush: a quad's vertices are copied
// when it is drawn. The stamping path allocates nothing. Vertices stream through a ring buffer mapped without
// synchronisation (orphaned when full); long batches are handed to the rasteriser at once, so that Mesa's
// llvmpipe shades one batch on its threads while the next is being built.
//
// Orientation: every texture and render target keeps row 0 at the top. GL counts framebuffer rows from the
// bottom, so clip-space y is negated when drawing into our targets, and presenting flips back; read-back is
// top row first. Pixel centres follow GL's convention: the half-pixel offset of the classic device is not
// emulated (a full-target quad covers every pixel either way).
//
// What it does not do: depth or stencil buffers (depth states are accepted and ignored; every quad lies at
// z = 0), mipmaps, primitive kinds other than the brush's two-triangle strip, more than one stream.
// Drawing is accepted outside a scene.
//
// How it fails: unknown or released handles, unsupported states or primitive kinds give InvalidCall, never a
// crash. Every GL object belongs to the context that was current at creation; destroy the device while that
// context is still current (before its window goes).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "gfx/Device.h"
#include "gfx/GlStateCache.h"
#include "gfx/HandleTable.h"

struct SDL_Window;

namespace gfx {

struct GlDeviceStats {
    std::uint64_t drawCalls = 0;     // glDrawElements calls (one per flushed batch)
    std::uint64_t stateChanges = 0;  // GL state calls that really reached GL
    std::uint64_t quads = 0;         // brush quads drawn
};

class GlDevice final : public Device {
public:
    // Makes the device's GL objects on the current context. `window` (may be null: nothing is shown) is where
    // present() puts the back buffer. Null, with the reason in `error`, when there is no current context, it is
    // older than 3.3, or the shader cannot be built.
    static std::unique_ptr<GlDevice> create(SDL_Window* window, std::uint32_t backBufferWidth,
                                            std::uint32_t backBufferHeight, std::string* error);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Quads per batch: a longer run of stamps in one state is drawn in pieces of this many.
    static constexpr std::uint32_t kBatchCapacity = 1024;

    // Counters since creation or the last resetStats. stateChanges counts the GL calls made at flushes.
    GlDeviceStats stats() const;
    void resetStats();
    // With batching off every quad is drawn by its own GL draw call (for comparisons and debugging).
    void setBatching(bool on) { batching_ = on; }
    // Draws the pending batch now.
    void flush();
    // For code that touched GL state itself (a test reading the window, an overlay): the device's state cache
    // forgets what it knew, so its next calls reach GL again.
    void forgetGlState() { cache_.forget(); }

    // --- Device --------------------------------------------------------------------------------------------
    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t usage, Format format,
                         TextureId* out) override;
    Result createTextureFromFile(const char* path, TextureId* out) override;
    Result fillTexture(TextureId texture, const std::uint8_t* bgra) override;
    Result createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                       SurfaceId* out) override;
    Result getSurfaceLevel(TextureId texture, std::uint32_t level, SurfaceId* out) override;
    Result getSurfaceDesc(SurfaceId surface, SurfaceDesc* out) override;
    Result getBackBuffer(SurfaceId* out) override;
    Result createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                              VertexBufferId* out) override;
    Result lock(VertexBufferId buffer, void** data) override;
    Result unlock(VertexBufferId buffer) override;
    Result createRenderToSurface(std::uint32_t width, std::uint32_t height, Format format, bool depthStencil,
                                 Format depthFormat, RenderToSurfaceId* out) override;
    Result beginRenderToSurface(RenderToSurfaceId helper, SurfaceId surface) override;
    Result endRenderToSurface(RenderToSurfaceId helper) override;
    void release(TextureId texture) override;
    void release(SurfaceId surface) override;
    void release(VertexBufferId buffer) override;
    void release(RenderToSurfaceId helper) override;
    Result setRenderTarget(std::uint32_t index, SurfaceId surface) override;
    Result clear(std::uint32_t flags, ColorWord color, float z, std::uint32_t stencil) override;
    Result beginScene() override;
    Result endScene() override;
    Result present() override;
    Result readPixels(SurfaceId surface, std::uint8_t* bgra) override;
    Result setRenderState(RenderState state, std::uint32_t value) override;
    Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    Result setTexture(std::uint32_t stage, TextureId texture) override;
    Result setTransform(TransformType type, const Matrix& matrix) override;
    Result setStreamSource(std::uint32_t stream, VertexBufferId buffer, std::uint32_t offset,
                           std::uint32_t stride) override;
    Result setFvf(std::uint32_t fvf) override;
    Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;

private:
    // Pixels of a texture level, a render target, the back buffer or a plain surface. Textures, surfaces,
    // the bound texture, the current target and open render-to-surface passes each hold a reference.
    struct Image {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        GLuint texture = 0;      // 0: a plain surface, kept on no GPU at all (its contents are never used)
        GLuint framebuffer = 0;  // made on first use as a target or for read-back
        bool renderTarget = false;
        int references = 0;
    };
    struct VertexBuffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint32_t size = 0;
        int locks = 0;
    };
    struct RenderToSurface {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool active = false;
        std::uint32_t savedTarget = 0;  // image that was the target when the pass began
    };
    // States that change pixels; any change flushes the batch first.
    struct PixelState {
        std::uint32_t target = 0;   // image id
        std::uint32_t texture = 0;  // image id, 0 = none (sampled as opaque white)
        bool blendEnable = false;
        std::uint32_t srcBlend = blend::One;
        std::uint32_t destBlend = blend::Zero;
        std::uint32_t colorOp = textureOp::Modulate;
        std::uint32_t colorArg1 = textureArg::Texture;
        std::uint32_t colorArg2 = textureArg::Current;
        std::uint32_t minFilter = filter::Point;
        std::uint32_t magFilter = filter::Point;
        std::uint32_t addressU = 1;  // wrap
        std::uint32_t addressV = 1;
    };
    struct BatchVertex {  // 24 bytes: clip x, y, w; colour word; texture coordinates
        float x, y, w;
        ColorWord color;
        float u, v;
    };

    explicit GlDevice(SDL_Window* window);
    bool initialise(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight, std::string* error);

    // 0 when GL is out of memory. `rgba` (top row first) may be null: transparent black.
    std::uint32_t newImage(std::uint32_t width, std::uint32_t height, bool renderTarget, bool onGpu,
                           const std::uint8_t* rgba = nullptr);
    Image* image(std::uint32_t id);
    void addReference(std::uint32_t id);
    void dropReference(std::uint32_t id);
    GLuint framebufferOf(Image& image);
    Image* surfaceImage(SurfaceId surface);
    void setTarget(std::uint32_t imageId);
    void applyPixelState();
    // The program for a stage-0 state, made on first use (0 and `error` only if the driver refuses the shader).
    GLuint program(const PixelState& state, std::string* error);
    void drawBatch();

    SDL_Window* window_ = nullptr;
    GlStateCache cache_;
    static constexpr std::size_t kPrograms = 17;  // 4 operations x 4 argument choices, and "disabled"
    GLuint programs_[kPrograms] = {};
    GLuint vertexShader_ = 0;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLuint sampler_ = 0;
    GLuint whiteTexture_ = 0;
    GLint maxTextureSize_ = 0;

    std::unordered_map<std::uint32_t, Image> images_;
    HandleTable<std::uint32_t> textures_;  // handle -> image
    HandleTable<std::uint32_t> surfaces_;  // handle -> image; the back buffer and canvas surfaces come and go each frame
    HandleTable<VertexBuffer> vertexBuffers_;
    HandleTable<RenderToSurface> renderToSurfaces_;
    std::uint32_t nextImage_ = 1, nextTexture_ = 1, nextSurface_ = 1, nextVertexBuffer_ = 1, nextHelper_ = 1;
    std::uint32_t backBuffer_ = 0;

    PixelState state_;
    std::unordered_map<std::uint32_t, std::uint32_t> otherRenderStates_;  // accepted, without effect
    bool sceneOpen_ = false;

    Matrix world_{}, view_{}, projection_{};
    Matrix viewProjection_{};
    Matrix worldViewProjection_{};
    bool worldViewProjectionValid_ = false;
    std::uint32_t streamBuffer_ = 0;
    std::uint32_t streamOffset_ = 0;
    std::uint32_t streamStride_ = 0;
    std::uint32_t fvf_ = 0;

    static constexpr std::uint32_t kBatchQuads = kBatchCapacity;
    // A batch at least this long is flushed to the rasteriser at once (see drawBatch).
    static constexpr std::uint32_t kPipelineQuads = 256;
    static constexpr std::size_t kRingBytes = 4 * kBatchQuads * 4 * sizeof(BatchVertex);
    std::size_t ringOffset_ = 0;
    std::unique_ptr<BatchVertex[]> batch_;
    std::uint32_t batchQuads_ = 0;
    bool batching_ = true;
    GlDeviceStats stats_;
    std::uint64_t stateChangesAtReset_ = 0;
};

}  // namespace gfx
