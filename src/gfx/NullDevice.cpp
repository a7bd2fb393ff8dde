#include "gfx/NullDevice.h"

#include <cstring>

namespace gfx {

std::unique_ptr<NullDevice> NullDevice::create(std::uint32_t width, std::uint32_t height, std::string* error) {
    std::unique_ptr<NullDevice> device(new NullDevice());
    if (!device->createBackBuffer(width, height, error)) return nullptr;
    return device;
}

NullDevice::~NullDevice() = default;

std::unique_ptr<BatchingDevice::ImageStorage> NullDevice::newStorage(const Image&, const std::uint8_t*) {
    // A storage of its own is what tells the front end the image exists; it holds no pixels.
    return std::make_unique<ImageStorage>();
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
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
