#pragma once
// A device that draws nothing: the batching device's front end (handles, checks, passes, the quad transform,
// the batch) over a backend that stores no pixels. What it costs to run the player on it is the player's own
// work per frame (the director, strokes, batching and every device call) without any renderer's drawing, on
// any platform; its counters say what a GL device would have been handed (one draw call per batch, the same
// vertex and texel bytes). For benchmarks (the web player's page beside the native one); every image reads back
// as transparent black.
//
// How it fails: as the batching device does (InvalidCall for bad handles or states); never for lack of storage.

#include <cstdint>
#include <memory>

#include "gfx/BatchingDevice.h"
#include "gfx/Driver.h"

namespace gfx {

struct NullDeviceCounters {
    std::uint64_t drawCalls = 0;      // batches handed to the backend (a GL device's glDrawElements)
    std::uint64_t quads = 0;          // brush quads in them
    std::uint64_t bytesUploaded = 0;  // what a GL device would upload: batch vertices, texture fills and creations
};

class NullDevice final : public BatchingDevice {
public:
    explicit NullDevice(std::uint32_t backBufferWidth = kScreenMode.width,
                        std::uint32_t backBufferHeight = kScreenMode.height);
    ~NullDevice() override;

    const NullDeviceCounters& counters() const { return counters_; }

private:
    std::unique_ptr<ImageStorage> newStorage(const Image& image, const std::uint8_t* rgba) override;
    void deleteStorage(Image&) override {}
    void fillStorage(Image& image, const std::uint8_t*) override;
    void drawQuads(const PixelState&, const ClipVertex*, std::uint32_t quads) override;
    void clearImage(Image&, ColorWord) override {}
    void readStorage(Image& image, std::uint8_t* bgra) override;
    void show(Image&) override {}
    std::uint32_t maxTextureSize() const override { return kMaxTextureSize; }

    NullDeviceCounters counters_;
};

// Makes NullDevices; never refuses.
class NullDriver final : public Driver {
public:
    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;
    NullDevice* lastDevice() const { return lastDevice_; }  // not owned (the display owns it)

private:
    NullDevice* lastDevice_ = nullptr;
};

}  // namespace gfx
