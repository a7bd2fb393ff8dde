/*
 * Provides a graphics driver and device that keep no pixels: images get an empty storage object,
 * and reading one back gives zeros. SilentDriver reports a fixed display mode and creates devices
 * through SilentDevice::create, which hands one out only if its back buffer could be made.
 */
#include "SilentDevice.h"

#include <cstring>

namespace assets {

std::unique_ptr<SilentDevice> SilentDevice::create(std::uint32_t width, std::uint32_t height, std::string* error) {
    std::unique_ptr<SilentDevice> device(new SilentDevice());
    if (!device->createBackBuffer(width, height, error)) return nullptr;
    return device;
}

std::unique_ptr<gfx::BatchingDevice::ImageStorage> SilentDevice::newStorage(const Image&, const std::uint8_t*) {
    // A storage of its own is what tells the front end the image exists; it holds no pixels.
    return std::make_unique<ImageStorage>();
}

void SilentDevice::readStorage(Image& image, std::uint8_t* bgra) {
    // The caller's buffer must hold width * height * 4 bytes; starting from size_t makes the
    // product use that type.
    std::memset(bgra, 0, std::size_t{image.width} * image.height * 4);
}

gfx::Result SilentDriver::getAdapterDisplayMode(gfx::DisplayMode* out) {
    if (!out) return gfx::InvalidCall;
    *out = gfx::DisplayMode{1024, 768, 60, gfx::Format::A8R8G8B8};
    return gfx::Ok;
}

gfx::Result SilentDriver::createDevice(gfx::VertexProcessing, const gfx::PresentParameters& parameters,
                                       std::unique_ptr<gfx::Device>* out) {
    if (!out) return gfx::InvalidCall;
    // On failure the reason is left in lastError_, as the returned code carries no text.
    std::unique_ptr<SilentDevice> device =
        SilentDevice::create(parameters.backBufferWidth, parameters.backBufferHeight, &lastError_);
    if (!device) return gfx::Fail;
    *out = std::move(device);
    return gfx::Ok;
}

}  // namespace assets
