#pragma once
// `GlDevice`: the graphics device on OpenGL 3.3 core (through libepoxy) or on WebGL2 (OpenGL ES 3.0, in a web
// page), the one that really draws. GlApi.h says where the two differ; the pixels are the same.
//
// What it does: emulates the fixed-function subset the player uses with one shader source, specialised per
// colour operation on first use: stage-0 colour ops MODULATE, BLENDDIFFUSEALPHA, SELECTARG1/2 (and DISABLE) over
// TEXTURE, DIFFUSE and CURRENT (= diffuse at stage 0); stage-0 alpha is the texture's alpha (opaque white when no
// texture is bound); stage 1 passes the colour through. Blending with the classic factors (for the alpha channel
// the colour factors take the source alpha, as in GL), point or bilinear sampling of the top level with the
// chosen addressing, clears, render targets, render-to-surface passes, read-back and presentation.
//
// Batching (see BatchingDevice, which keeps handles, checks, passes and the batch): a batch of quads already in
// clip space is streamed through a ring buffer (orphaned when full) and drawn with one glDrawElements; long
// batches are handed to the rasteriser at once, so that Mesa's llvmpipe shades one batch on its threads while the
// next is being built. Desktop GL writes the ring through a range mapped without synchronisation and draws
// from it with a base vertex; WebGL2 has neither, so there the batch goes in with glBufferSubData and the
// vertex attributes are pointed at its place in the ring.
//
// Formats: vertex colours are handed to the shader as the bytes they are in memory (B, G, R, A) and put in
// order there; textures are stored as RGBA. Fills and read-backs in BGRA go through GL_BGRA where desktop GL
// has it, and are swapped on the CPU on WebGL2.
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

#include <vector>

#include "gfx/BatchingDevice.h"
#include "gfx/GlStateCache.h"
#include "gfx/GlWindow.h"

namespace gfx {

struct GlDeviceStats {
    std::uint64_t drawCalls = 0;     // glDrawElements calls (one per flushed batch)
    std::uint64_t stateChanges = 0;  // GL state calls that really reached GL
    std::uint64_t quads = 0;         // brush quads drawn
    std::uint64_t bytesUploaded = 0; // vertex and texel bytes handed to GL (batches, texture fills and creations)
};

class GlDevice final : public BatchingDevice {
public:
    // Makes the device's GL objects on the current context. `window` (not owned, may be null: nothing is shown)
    // is where present() puts the back buffer. Null, with the reason in `error`, when there is no current
    // context, it is older than 3.3 (desktop GL), or the shader cannot be built.
    static std::unique_ptr<GlDevice> create(GlWindow* window, std::uint32_t backBufferWidth,
                                            std::uint32_t backBufferHeight, std::string* error);
    ~GlDevice() override;

    // Counters since creation or the last resetStats. stateChanges counts the GL calls made at flushes.
    GlDeviceStats stats() const;
    void resetStats();
    // For code that touched GL state itself (a test reading the window, an overlay): the device's state cache
    // forgets what it knew, so its next calls reach GL again.
    void forgetGlState() { cache_.forget(); }

private:
    struct GlImage : ImageStorage {
        GLuint texture = 0;
        GLuint framebuffer = 0;  // made on first use as a target or for read-back
    };

    explicit GlDevice(GlWindow* window);
    bool initialise(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight, std::string* error);

    std::unique_ptr<ImageStorage> newStorage(const Image& image, const std::uint8_t* rgba) override;
    void deleteStorage(Image& image) override;
    void fillStorage(Image& image, const std::uint8_t* bgra) override;
    void drawQuads(const PixelState& state, const ClipVertex* corners, std::uint32_t quads) override;
    void clearImage(Image& target, ColorWord color) override;
    void readStorage(Image& image, std::uint8_t* bgra) override;
    void show(Image& backBuffer) override;
    std::uint32_t maxTextureSize() const override { return static_cast<std::uint32_t>(maxTextureSize_); }

    static GlImage& gl(Image& image) { return static_cast<GlImage&>(*image.storage); }
    GLuint framebufferOf(Image& image);
    void applyPixelState(const PixelState& state);
    // The program for a stage-0 state, made on first use (0 and `error` only if the driver refuses the shader).
    GLuint program(const PixelState& state, std::string* error);

    // Points the vertex attributes at the vertex `firstVertex` of the ring.
    void pointAttributes(std::size_t firstVertex);

    GlWindow* window_ = nullptr;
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

    // A batch at least this long is flushed to the rasteriser at once (see drawQuads).
    static constexpr std::uint32_t kPipelineQuads = 256;
    static constexpr std::size_t kRingBytes = 4 * kBatchCapacity * 4 * sizeof(ClipVertex);
    std::size_t ringOffset_ = 0;
    std::uint64_t drawCalls_ = 0;
    std::uint64_t bytesUploaded_ = 0;
    std::uint64_t quadsAtReset_ = 0;
    std::uint64_t stateChangesAtReset_ = 0;
    std::vector<std::uint8_t> swapped_;  // WebGL2: BGRA pixels turned into RGBA for upload
};

}  // namespace gfx
