#pragma once
// The window a `GlDevice` presents into, as the device sees it: the size of its default framebuffer and the
// swap that shows what was drawn there. Each platform supplies its own (`SdlGlWindow` on SDL2; the page's
// canvas on the web), so the device's code knows no windowing library.

namespace gfx {

class GlWindow {
public:
    virtual ~GlWindow() = default;
    // The default framebuffer's size in pixels.
    virtual void drawableSize(int* width, int* height) const = 0;
    // Shows the default framebuffer (where the platform shows it by itself at the end of a frame, nothing).
    virtual void swapBuffers() = 0;
};

// True when an OpenGL context is current on the calling thread; every GL call of the device needs one.
// Answered by the platform's GL binding (the same unit as its GlWindow).
bool glContextCurrent();

}  // namespace gfx
