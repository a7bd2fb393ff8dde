/*
 * Hands out one GlDevice per createDevice call and keeps a plain pointer to the latest, while
 * failed calls leave their reason in lastError_.
 */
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
    // The device receives a pointer into presentTo_, so this driver must stay in place while the
    // device can present.
    std::unique_ptr<GlDevice> device =
        GlDevice::create(presentTo_ ? &*presentTo_ : nullptr, parameters.backBufferWidth, parameters.backBufferHeight, &lastError_);
    if (!device) return Fail;
    // Taken before the move, which leaves device null.
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

std::string GlDriver::currentRenderer() {
    if (!glContextCurrent()) return {};
    const GLubyte* name = glGetString(GL_RENDERER);
    // A std::string must not be built from a null pointer.
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool GlDriver::isSoftwareRenderer(const std::string& renderer) {
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace gfx
