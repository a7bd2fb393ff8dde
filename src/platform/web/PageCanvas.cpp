/*
 * Binds a WebGL2 context to the canvas a selector names and keeps the canvas's pixel size matched
 * to its layout size. Creation makes the context current, hides the cursor and fits the canvas
 * once; a later change of layout or pixel ratio needs another call to fitToPage().
 */
#include "platform/web/PageCanvas.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cmath>

namespace platform {

namespace {

EM_JS(void, hideCursorOver, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (canvas) canvas.style.cursor = 'none';
});

// Leaves fullscreen if any element of the page has it. Both calls return promises, so refusals are
// caught here rather than surfacing as unhandled rejections.
EM_JS(void, toggleStageFullscreen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
        return;
    }
    const stage = document.getElementById('stage') || Module.canvas;
    if (stage && stage.requestFullscreen) stage.requestFullscreen().catch((error) => console.warn('fullscreen: ' + error));
});

}  // namespace

std::unique_ptr<PageCanvas> PageCanvas::create(const char* selector, std::string* error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // An opaque canvas keeps the browser from blending the page behind it into the frame by the
    // alpha drawn.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector, &attributes);
    if (context <= 0) {
        if (error) *error = "this browser gives the page no WebGL2 context";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        // No PageCanvas owns the context yet, so it must be released by hand here.
        emscripten_webgl_destroy_context(context);
        if (error) *error = "the page's WebGL2 context cannot be made current";
        return nullptr;
    }
    std::unique_ptr<PageCanvas> canvas(new PageCanvas());
    canvas->selector_ = selector;
    canvas->context_ = static_cast<int>(context);
    hideCursorOver(selector);
    canvas->fitToPage();
    return canvas;
}

PageCanvas::~PageCanvas() {
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

void PageCanvas::fitToPage() {
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const double ratio = emscripten_get_device_pixel_ratio();
    // CSS pixels times the device ratio: 800 x 600 at 1.5 gives 1200 x 900 canvas pixels.
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width <= 0 || height <= 0) return;
    int current = 0, currentHeight = 0;
    emscripten_get_canvas_element_size(selector_.c_str(), &current, &currentHeight);
    // Setting a canvas's size clears its contents even when the size is the same, so an unchanged
    // size is left alone.
    if (current != width || currentHeight != height) emscripten_set_canvas_element_size(selector_.c_str(), width, height);
}

void PageCanvas::toggleFullscreen() { toggleStageFullscreen(); }

}  // namespace platform
