#pragma once
// `GlDriver`: makes the `GlDevice` on the OpenGL context that is current when the device is created (the
// window's, see platform::Window). The display mode it reports is the desktop's, on the window's screen.
//
// How it fails: createDevice gives Fail (and keeps the reason in lastError) when there is no usable context;
// both vertex-processing kinds are the same here, so a refusal is final.

#include <optional>
#include <string>

#include "gfx/Driver.h"
#include "gfx/SdlGlWindow.h"

struct SDL_Window;

namespace gfx {

class GlDevice;

class GlDriver final : public Driver {
public:
    // `window` (may be null: no presentation, for headless tests) is not owned and must outlive the device.
    explicit GlDriver(SDL_Window* window) : window_(window) {
        if (window) presentTo_.emplace(window);
    }

    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;

    std::string lastError() const override { return lastError_; }
    // The name of the renderer behind the current GL context (GL_RENDERER, such as "llvmpipe (LLVM 15.0.6, 256
    // bits)"), or empty when there is no current context.
    static std::string currentRenderer();
    // True for renderers that run GL on the CPU: llvmpipe, softpipe, swrast.
    static bool isSoftwareRenderer(const std::string& renderer);
    // The device made last (not owned; the display owns it), or null.
    GlDevice* lastDevice() const { return lastDevice_; }

private:
    SDL_Window* window_ = nullptr;
    std::optional<SdlGlWindow> presentTo_;  // what the device presents into (none without a window)
    std::string lastError_;
    GlDevice* lastDevice_ = nullptr;
};

}  // namespace gfx
