/*
 * Reports a display mode and builds the CPU device for the driver's window, turning a failed
 * creation into Fail with the reason left in lastError_.
 */
#include "gfx/SoftDriver.h"

#include <SDL.h>

#include "gfx/DesktopMode.h"

namespace gfx {

Result SoftDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    // With a window, or with SDL video running, the desktop is asked instead.
    if (!window_ && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        *out = kScreenMode;
        out->refreshRate = 60;
        return Ok;
    }
    return desktopDisplayMode(window_, out, &lastError_) ? Ok : Fail;
}

Result SoftDriver::createDevice(VertexProcessing, const PresentParameters& parameters, std::unique_ptr<Device>* out) {
    if (!out) return InvalidCall;
    std::unique_ptr<SoftDevice> device =
        SoftDevice::create(window_, parameters.backBufferWidth, parameters.backBufferHeight, options_, &lastError_);
    if (!device) return Fail;
    // Taken before the move, which leaves device empty.
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

}  // namespace gfx
