#include "gfx/GlDriver.h"

#include <SDL.h>

#include "gfx/GlDevice.h"

namespace gfx {

Result GlDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        lastError_ = std::string("desktop display mode unknown: ") + SDL_GetError();
        return Fail;
    }
    *out = DisplayMode{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                       static_cast<std::uint32_t>(mode.refresh_rate), Format::A8R8G8B8};
    return Ok;
}

Result GlDriver::createDevice(VertexProcessing, const PresentParameters& parameters, std::unique_ptr<Device>* out) {
    if (!out) return InvalidCall;
    std::unique_ptr<GlDevice> device =
        GlDevice::create(window_, parameters.backBufferWidth, parameters.backBufferHeight, &lastError_);
    if (!device) return Fail;
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
