#include "gfx/NullDevice.h"

#include <cstring>
#include <string>

namespace gfx {

NullDevice::NullDevice(std::uint32_t backBufferWidth, std::uint32_t backBufferHeight) {
    std::string error;
    createBackBuffer(backBufferWidth, backBufferHeight, &error);  // storage that holds nothing: it cannot fail
}

NullDevice::~NullDevice() = default;

std::unique_ptr<BatchingDevice::ImageStorage> NullDevice::newStorage(const Image& image, const std::uint8_t*) {
    counters_.bytesUploaded += std::uint64_t{image.width} * image.height * 4;
    return std::make_unique<ImageStorage>();
}

void NullDevice::fillStorage(Image& image, const std::uint8_t*) {
    counters_.bytesUploaded += std::uint64_t{image.width} * image.height * 4;
}

void NullDevice::drawQuads(const PixelState&, const ClipVertex*, std::uint32_t quads) {
    ++counters_.drawCalls;
    counters_.quads += quads;
    counters_.bytesUploaded += std::uint64_t{quads} * 4 * sizeof(ClipVertex);
}

void NullDevice::readStorage(Image& image, std::uint8_t* bgra) {
    std::memset(bgra, 0, std::size_t{image.width} * image.height * 4);
}

Result NullDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    *out = DisplayMode{kScreenMode.width, kScreenMode.height, 60, Format::A8R8G8B8};
    return Ok;
}

Result NullDriver::createDevice(VertexProcessing, const PresentParameters& parameters, std::unique_ptr<Device>* out) {
    if (!out) return InvalidCall;
    auto device = std::make_unique<NullDevice>(parameters.backBufferWidth, parameters.backBufferHeight);
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
