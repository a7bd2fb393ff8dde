#pragma once
// `SoftDevice`: the graphics device on the CPU, drawing with the stamp core (src/raster) on every core.
//
// What it does: the whole gfx::Device as the GL device offers it (BatchingDevice keeps the handles, checks,
// passes and the batch), with every image a BGRA8 pixel array in memory. A flushed batch becomes one queued
// draw of the stamp core's Renderer, so the workers paint while the next batch is built; clears are queued
// fills, put off until something depends on them (and left out where the next draw sets every pixel without
// blending). Read-back, texture fills, releasing an image and present wait for the queued work first. Pixels are
// those the GL device draws on llvmpipe (see raster/Raster.h for the one known difference), the same for any
// thread count.
//
// Presenting: the back buffer is scaled to fit the window with the aspect kept and black bars, through the
// window's SDL surface (no GL; works with SDL_VIDEODRIVER=offscreen), by the stamp core too. The window's
// surface is not paced by the display: the shell paces itself.
//
// What it does not do: perspective (a quad whose w is not 1 is refused with InvalidCall: the player's quads
// are all affine), mirror addressing (drawn as wrap) and border addressing (drawn as clamp), depth, mipmaps.
//
// How it fails: as BatchingDevice; an image that cannot be allocated is OutOfVideoMemory.

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/BatchingDevice.h"
#include "gfx/TextureFile.h"
#include "raster/Renderer.h"

struct SDL_Window;
struct SDL_Surface;

namespace gfx {

struct SoftDeviceOptions {
    unsigned threads = 0;                      // 0: one per CPU the process may run on
    raster::Simd simd = raster::bestSimd();    // which pixel loops (tests compare them)
};

class SoftDevice final : public BatchingDevice {
public:
    // `window` (may be null: nothing is shown) receives the back buffer at present().
    static std::unique_ptr<SoftDevice> create(SDL_Window* window, std::uint32_t backBufferWidth,
                                              std::uint32_t backBufferHeight, const SoftDeviceOptions& options,
                                              std::string* error);
    ~SoftDevice() override;

    unsigned threads() const { return renderer_.threads(); }
    raster::Simd simd() const { return renderer_.simd(); }
    // Waits until every queued draw is done.
    void finish() { renderer_.finish(); }
    // Pixels the stamp core has drawn for this device (benchmarks).
    raster::Renderer::PixelCounts pixelCounts() const { return renderer_.pixelCounts(); }

private:
    struct SoftImage : ImageStorage {
        std::unique_ptr<std::uint32_t[]> pixels;  // width * height words 0xAARRGGBB, row 0 at the top
        // Where every texel has one colour (a brush), the stamp core's footprints of the alphas (see
        // raster::Texture), which make sampling it cheaper; off once the image is drawn into.
        std::unique_ptr<std::uint32_t[]> footprints;
        std::uint32_t color = 0;
        raster::Reach reach;  // where the footprints are not all 0
        bool oneColor = false;
        // A clear not carried out yet: it is queued once something depends on the pixels (a draw that does not
        // cover them all, sampling, a read, present) and dropped when a draw sets every pixel first (the
        // paper over the back buffer).
        bool clearPending = false;
        std::uint32_t clearColor = 0;
        // Works out whether the texels share one colour, for the footprints.
        void describeTexels(std::uint32_t width, std::uint32_t height);
    };

    SoftDevice(SDL_Window* window, const SoftDeviceOptions& options);

    std::unique_ptr<ImageStorage> newStorage(const Image& image, const std::uint8_t* rgba) override;
    void deleteStorage(Image& image) override;
    void fillStorage(Image& image, const std::uint8_t* bgra) override;
    void drawQuads(const PixelState& state, const ClipVertex* corners, std::uint32_t quads) override;
    void clearImage(Image& target, ColorWord color) override;
    void readStorage(Image& image, std::uint8_t* bgra) override;
    void show(Image& backBuffer) override;
    std::uint32_t maxTextureSize() const override { return kMaxTextureSize; }
    Result checkQuad(const ClipVertex* corners) override;

    static raster::Target targetOf(Image& image);
    // Turns the footprints off: the image is about to be drawn into.
    static void drawnInto(Image& image);
    // Queues the image's pending clear, if it has one.
    void carryOutClear(Image& image);
    // Scales the back buffer into `pixels` (a window-sized BGRX image), bars black.
    void drawFrame(Image& back, std::uint32_t* pixels, int width, int height, int pitch);

    SDL_Window* window_ = nullptr;
    raster::Renderer renderer_;
    std::unique_ptr<raster::Quad[]> quads_;                 // a batch's quads in target pixels
    std::unique_ptr<raster::FloatTriangle[]> triangles_;    // and the pieces of those cut at the target's edge
    SDL_Surface* converted_ = nullptr;       // for window surfaces that are not 32-bit BGRX
};

}  // namespace gfx
