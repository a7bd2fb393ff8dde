#pragma once
// The web player's window: the page's canvas with a WebGL2 context, the way platform/Window.h is the native
// player's SDL window with its GL context.
//
// What it does: creates the context on the canvas (no antialiasing, since the back buffer is blitted onto it
// and a multisampled canvas refuses blits; no alpha, so the page behind never shows through the black bars; no
// depth or stencil) and makes it current; keeps the canvas's drawing buffer at the size the canvas takes on
// screen in device pixels, so the device's present scales the 4:3 picture to fit with black bars as natively;
// hides the cursor over it; puts the page's stage (the canvas with its overlays) into fullscreen and back.
//
// What it does not do: draw (the GL device does, through gfx::WebGlDriver), or handle events (PageEvents).
//
// How it fails: `create` returns null with the reason when the browser gives no WebGL2 context.
//
// Ownership: the canvas element belongs to the page; this owns the context, destroyed with it. Everything made
// on the context (the device) must be gone first.

#include <memory>
#include <string>

namespace platform {

class PageCanvas {
public:
    // `selector` names the canvas ("#canvas"). Null, with the reason in `error`, without WebGL2.
    static std::unique_ptr<PageCanvas> create(const char* selector, std::string* error);
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // Resizes the drawing buffer to the canvas's size on screen (CSS pixels x the device pixel ratio) when that
    // changed: called before each frame is drawn.
    void fitToPage();

    // Puts the page's stage (#stage, else the canvas) into fullscreen, or takes it out. Browsers allow it only
    // while handling a person's input (a key or a click).
    static void toggleFullscreen();

private:
    PageCanvas() = default;

    std::string selector_;
    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
};

}  // namespace platform
