#pragma once
// A graphics device that keeps every piece of the player's bookkeeping (handles, checks, render-to-surface,
// the batch) and draws nothing: the asset builder runs the player over a production with it when only the
// run's timing matters (which sound starts in which frame), not its pixels. A run on it takes a fraction of the
// time a run on a drawing device takes, with exactly the same frames, scenes and sound cues: nothing the player
// decides reads a pixel back.
//
// How it fails: as every device on the shared front end does (gfx/BatchingDevice.h); read-back gives
// transparent black.

#include <memory>
#include <string>

#include "gfx/BatchingDevice.h"
#include "gfx/Driver.h"

namespace assets {

class SilentDevice final : public gfx::BatchingDevice {
public:
    // Null (with the reason) for a back buffer no device can have.
    static std::unique_ptr<SilentDevice> create(std::uint32_t width, std::uint32_t height, std::string* error);

private:
    SilentDevice() = default;
    std::unique_ptr<ImageStorage> newStorage(const Image& image, const std::uint8_t* rgba) override;
    void deleteStorage(Image&) override {}
    void fillStorage(Image&, const std::uint8_t*) override {}
    void drawQuads(const PixelState&, const gfx::ClipVertex*, std::uint32_t) override {}
    void clearImage(Image&, gfx::ColorWord) override {}
    void readStorage(Image& image, std::uint8_t* bgra) override;
    void show(Image&) override {}
    std::uint32_t maxTextureSize() const override { return 16384; }
};

// Makes SilentDevices; the display mode it reports is the player's screen, 1024 x 768 at 60 Hz.
class SilentDriver final : public gfx::Driver {
public:
    gfx::Result getAdapterDisplayMode(gfx::DisplayMode* out) override;
    gfx::Result createDevice(gfx::VertexProcessing processing, const gfx::PresentParameters& parameters,
                             std::unique_ptr<gfx::Device>* out) override;
    std::string lastError() const override { return lastError_; }

private:
    std::string lastError_;
};

}  // namespace assets
