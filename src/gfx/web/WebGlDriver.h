#pragma once
// `WebGlDriver`: makes the `GlDevice` on the WebGL2 context that is current when the device is created (the
// page's canvas), and presents into that canvas: the browser shows it when the frame's callback returns, so the
// swap does nothing. The display mode it reports is the screen's.
//
// What it does not do: create the canvas's context (the web platform does; see platform/web).
//
// How it fails: createDevice gives Fail (the reason in lastError) when no WebGL2 context is current.

#include <string>

#include "gfx/Driver.h"
#include "gfx/GlWindow.h"

namespace gfx {

class GlDevice;

class WebGlDriver final : public Driver {
public:
    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;
    std::string lastError() const override { return lastError_; }
    // The device made last (not owned; the display owns it), or null.
    GlDevice* lastDevice() const { return lastDevice_; }
    // The renderer behind the current context, as WebGL tells it unmasked ("ANGLE (Google, Vulkan 1.3.0
    // (SwiftShader Device ...))"), or empty without a context.
    static std::string currentRenderer();

private:
    // The canvas of the current context.
    class Canvas final : public GlWindow {
    public:
        void drawableSize(int* width, int* height) const override;
        void swapBuffers() override {}
    };

    Canvas canvas_;
    std::string lastError_;
    GlDevice* lastDevice_ = nullptr;
};

}  // namespace gfx
