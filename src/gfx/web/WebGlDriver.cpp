/*
 * Serves the page's WebGL context as a driver: device creation hands GlDevice the canvas wrapper,
 * whose size is looked up from whichever context is current at the time of the call, so no context
 * handle is stored here.
 */
#include "gfx/web/WebGlDriver.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdlib>

#include "gfx/GlDevice.h"

namespace gfx {

namespace {

// WebGL hides the renderer's real name behind an extension; ask for it, and fall back to what it shows.
EM_JS(char*, webGlRendererName, (), {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    if (!gl) return 0;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const bytes = lengthBytesUTF8(name) + 1;
    const out = _malloc(bytes);
    stringToUTF8(name, out, bytes);
    return out;
});

}  // namespace

bool glContextCurrent() { return emscripten_webgl_get_current_context() != 0; }

void WebGlDriver::Canvas::drawableSize(int* width, int* height) const {
    *width = *height = 0;
    // The size is the drawing buffer's, in pixels, not the canvas's CSS size. The result code is
    // not checked, so the zeros above stand if nothing is written.
    emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), width, height);
}

Result WebGlDriver::getAdapterDisplayMode(DisplayMode* out) {
    if (!out) return InvalidCall;
    int width = 0, height = 0;
    // The 0 in the mode below is the refresh rate, which this call does not give.
    emscripten_get_screen_size(&width, &height);
    *out = DisplayMode{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0, Format::A8R8G8B8};
    return Ok;
}

Result WebGlDriver::createDevice(VertexProcessing, const PresentParameters& parameters, std::unique_ptr<Device>* out) {
    if (!out) return InvalidCall;
    std::unique_ptr<GlDevice> device =
        GlDevice::create(&canvas_, parameters.backBufferWidth, parameters.backBufferHeight, &lastError_);
    if (!device) return Fail;
    lastDevice_ = device.get();
    *out = std::move(device);
    return Ok;
}

std::string WebGlDriver::currentRenderer() {
    char* name = webGlRendererName();
    if (!name) return {};
    std::string result(name);
    // The JavaScript side allocated the name with _malloc, so it is freed here once copied.
    std::free(name);
    return result;
}

}  // namespace gfx
