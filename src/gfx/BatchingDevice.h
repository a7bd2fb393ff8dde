#pragma once
// What every drawing device shares: the bookkeeping of the gfx::Device interface, written once. GlDevice and
// SoftDevice derive from it and supply only how pixels are stored, drawn, cleared, read and shown.
//
// It keeps: the handle tables of textures, surfaces, vertex buffers and render-to-surface helpers; the images
// behind them with their reference counts (textures, surfaces, the bound texture, the current target and open
// passes each hold one, so an image lives while anything uses it); every argument check; scenes and
// render-to-surface passes with their save and restore of the target; the states that change pixels; the
// transforms; and the batch: each drawPrimitive takes the brush quad's four corners through
// world * view * projection on the CPU (QuadTransform.h) into a preallocated batch, which goes to the backend
// only when a state that changes pixels changes (texture, blending, stage ops, sampler, render target), on
// clear, read-back, texture fill, present, the start or end of a pass, and when it is full. Transforms, stream
// source and vertex-buffer updates need no flush. Drawing allocates nothing.
//
// How it fails: unknown or released handles, unsupported states or primitive kinds give InvalidCall, a missing
// or undecodable file NotFound, an image the backend cannot store OutOfVideoMemory; never a crash.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "gfx/Device.h"
#include "gfx/HandleTable.h"
#include "gfx/QuadTransform.h"
#include "gfx/TextureFile.h"

namespace gfx {

class BatchingDevice : public Device {
public:
    // Quads per batch: a longer run of stamps in one state goes to the backend in pieces of this many.
    static constexpr std::uint32_t kBatchCapacity = 1024;
    // Largest texture side of the devices that store images in memory (the CPU device, the null device): what
    // the texture loader reads. The GL device asks its driver, which on llvmpipe says the same.
    static constexpr std::uint32_t kMaxTextureSize = kMaxTextureSide;

    ~BatchingDevice() override;
    BatchingDevice(const BatchingDevice&) = delete;
    BatchingDevice& operator=(const BatchingDevice&) = delete;

    // Hands the pending batch to the backend now.
    void flush();
    // With batching off every quad goes to the backend on its own (for comparisons and debugging).
    void setBatching(bool on) { batching_ = on; }
    // Brush quads drawn since creation.
    std::uint64_t quadsDrawn() const { return quadsDrawn_; }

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

protected:
    // What a backend keeps for an image (GL: texture and framebuffer names; CPU: the pixels).
    struct ImageStorage {
        virtual ~ImageStorage() = default;
    };
    // Pixels of a texture level, a render target, the back buffer or a plain surface.
    struct Image {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool renderTarget = false;
        int references = 0;
        std::unique_ptr<ImageStorage> storage;  // null: a plain surface, which holds transparent black
    };
    // The states that change pixels.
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
        std::uint32_t addressU = address::Wrap;
        std::uint32_t addressV = address::Wrap;
    };

    BatchingDevice();
    // Makes the back buffer and makes it the target; false (with the reason) when the backend cannot store it.
    bool createBackBuffer(std::uint32_t width, std::uint32_t height, std::string* error);

    // --- the backend -----------------------------------------------------------------------------------------
    // Storage for a new image; `rgba` (top row first, R, G, B, A bytes) or, when null, transparent black. Null
    // when out of memory.
    virtual std::unique_ptr<ImageStorage> newStorage(const Image& image, const std::uint8_t* rgba) = 0;
    // The image is going: give back what the storage holds outside itself (the storage object is deleted after).
    virtual void deleteStorage(Image& image) = 0;
    virtual void fillStorage(Image& image, const std::uint8_t* bgra) = 0;
    // Draws `quads` quads (four clip-space corners each, strip order) with `state`.
    virtual void drawQuads(const PixelState& state, const ClipVertex* corners, std::uint32_t quads) = 0;
    virtual void clearImage(Image& target, ColorWord color) = 0;
    virtual void readStorage(Image& image, std::uint8_t* bgra) = 0;
    // Shows the back buffer (the batch is flushed already).
    virtual void show(Image& backBuffer) = 0;
    virtual std::uint32_t maxTextureSize() const = 0;
    // A chance to refuse a quad the backend cannot draw; InvalidCall refuses the drawPrimitive.
    virtual Result checkQuad(const ClipVertex* corners) {
        (void)corners;
        return Ok;
    }

    Image* image(std::uint32_t id);
    const PixelState& pixelState() const { return state_; }
    // Handles of every kind not yet released (the device's own back buffer is not one).
    std::size_t liveHandles() const;
    // A vertex buffer's bytes and size; null for an unknown handle.
    const std::uint8_t* vertexBufferBytes(VertexBufferId buffer, std::uint32_t* size) const;
    // For a backend's destructor, which must give back its storage itself (no virtual calls from ours).
    template <class F>
    void forEachImage(F f) {
        for (auto& [id, i] : images_) f(i);
    }

private:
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

    // 0 when the backend is out of memory. `rgba` (top row first) may be null: transparent black.
    std::uint32_t newImage(std::uint32_t width, std::uint32_t height, bool renderTarget, bool stored,
                           const std::uint8_t* rgba = nullptr);
    void addReference(std::uint32_t id);
    void dropReference(std::uint32_t id);
    Image* surfaceImage(SurfaceId surface);
    TextureId newTextureHandle(std::uint32_t image);
    SurfaceId newSurfaceHandle(std::uint32_t image);
    void setTarget(std::uint32_t imageId);

    std::unordered_map<std::uint32_t, Image> images_;
    HandleTable<std::uint32_t> textures_;  // handle -> image
    HandleTable<std::uint32_t> surfaces_;  // handle -> image; the back buffer and canvas surfaces come and go each frame
    HandleTable<VertexBuffer> vertexBuffers_;
    HandleTable<RenderToSurface> renderToSurfaces_;
    std::uint32_t nextImage_ = 1, nextTexture_ = 1, nextSurface_ = 1, nextVertexBuffer_ = 1, nextHelper_ = 1;
    std::uint32_t backBuffer_ = 0;

    PixelState state_;
    bool sceneOpen_ = false;

    Matrix world_{}, view_{}, projection_{};
    Matrix viewProjection_{};
    Matrix worldViewProjection_{};
    bool worldViewProjectionValid_ = false;
    std::uint32_t streamBuffer_ = 0;
    std::uint32_t streamOffset_ = 0;
    std::uint32_t streamStride_ = 0;
    std::uint32_t fvf_ = 0;

    std::unique_ptr<ClipVertex[]> batch_;
    std::uint32_t batchQuads_ = 0;
    bool batching_ = true;
    std::uint64_t quadsDrawn_ = 0;
};

}  // namespace gfx
