#include "gfx/GlDriver.h"

#include "gfx/DesktopMode.h"
#include "gfx/GlDevice.h"

namespace gfx {

Result GlDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    return desktopDisplayMode(window_, out, &lastError_) ? Ok : Fail;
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
