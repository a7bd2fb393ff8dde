#pragma once
// A device that keeps every piece of the drawing devices' bookkeeping (handles, argument checks, render-to-
// surface passes, the batch: gfx/BatchingDevice.h) and stores and draws nothing. Runs of the player on it take
// a fraction of the time with exactly the same frames, scenes and sound cues, since nothing the player decides
// reads a pixel back: the asset builder's mix and tessary-measure's timeline use it, and the recording device
// of the tests is one with a record of every call on top. What a run costs on it is the player's own work per
// frame (the director, strokes, batching and every device call) without any renderer's drawing; its counters
// say what a GL device would have been handed (one draw call per batch, the same vertex and texel bytes), so
// the web player's benchmark measures on it.
//
// How it fails: as every device on the shared front end does; read-back gives transparent black.

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/BatchingDevice.h"
#include "gfx/Driver.h"

namespace gfx {

struct NullDeviceCounters {
    std::uint64_t drawCalls = 0;      // batches handed to the backend (a GL device's glDrawElements)
    std::uint64_t quads = 0;          // brush quads in them
    std::uint64_t bytesUploaded = 0;  // what a GL device would upload: batch vertices, texture fills and creations
};

class NullDevice : public BatchingDevice {
public:
    // Null (with the reason) for a back buffer no device can have.
    static std::unique_ptr<NullDevice> create(std::uint32_t width, std::uint32_t height, std::string* error);
    ~NullDevice() override;

    // Since creation.
    const NullDeviceCounters& counters() const { return counters_; }

protected:
    NullDevice() = default;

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

// Makes NullDevices; the display mode it reports is the player's screen at 60 Hz.
class NullDriver final : public Driver {
public:
    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;
    std::string lastError() const override { return lastError_; }
    // The device made last (not owned; the display owns it), or null.
    NullDevice* lastDevice() const { return lastDevice_; }

private:
    std::string lastError_;
    NullDevice* lastDevice_ = nullptr;
};

}  // namespace gfx
