/*
 * Stands in for a renderer behind the shared batching front end: creating storage, filling
 * textures and drawing batches only raise counters, and a read-back hands out zeros. The driver
 * reports the screen's display mode and makes these devices, passing ownership to the caller while
 * it keeps a bare pointer to the latest.
 */
#include "gfx/NullDevice.h"

#include <cstring>

namespace gfx {

std::unique_ptr<NullDevice> NullDevice::create(std::uint32_t width, std::uint32_t height, std::string* error) {
    // Plain new, because make_unique cannot reach the protected constructor.
    std::unique_ptr<NullDevice> device(new NullDevice());
    if (!device->createBackBuffer(width, height, error)) return nullptr;
    return device;
}

NullDevice::~NullDevice() = default;

std::unique_ptr<BatchingDevice::ImageStorage> NullDevice::newStorage(const Image& image, const std::uint8_t*) {
    counters_.bytesUploaded += std::uint64_t{image.width} * image.height * 4;
    // A storage of its own is what tells the front end the image exists; it holds no pixels.
    return std::make_unique<ImageStorage>();
}

void NullDevice::fillStorage(Image& image, const std::uint8_t*) {
    counters_.bytesUploaded += std::uint64_t{image.width} * image.height * 4;
}

void NullDevice::drawQuads(const PixelState&, const ClipVertex*, std::uint32_t quads) {
    ++counters_.drawCalls;
    counters_.quads += quads;
    // Four corners of 24 bytes each, so 10 quads add 960 bytes.
    counters_.bytesUploaded += std::uint64_t{quads} * 4 * sizeof(ClipVertex);
}

void NullDevice::readStorage(Image& image, std::uint8_t* bgra) {
    std::memset(bgra, 0, std::size_t{image.width} * image.height * 4);
}

Result NullDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    *out = kScreenMode;
    out->refreshRate = 60;
    return Ok;
}

Result NullDriver::createDevice(VertexProcessing, const PresentParameters& parameters, std::unique_ptr<Device>* out) {
    if (!out) return InvalidCall;
    std::unique_ptr<NullDevice> device =
        NullDevice::create(parameters.backBufferWidth, parameters.backBufferHeight, &lastError_);
    if (!device) return Fail;
    // Taken before the move below, which leaves device null.
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
