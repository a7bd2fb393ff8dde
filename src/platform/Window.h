#pragma once
// The player's one window and, for the GL device, its OpenGL 3.3 core context, on SDL2.
//
// What it does: brings up SDL's video subsystem when nobody else has, opens the window (fullscreen on the
// desktop's resolution, or a plain window of the asked size), creates the GL context and makes it current, asks
// for one buffer swap per display refresh and hides the cursor over the window. Made without GL, the window has
// no context: the CPU device shows its frames through the window's surface. Headless runs use SDL's "offscreen"
// video driver (EGL pbuffer on Mesa's llvmpipe, or a plain surface): the same pixels, no display server.
//
// What it does not do: handle events, draw, or pace frames. Where the swap interval is not honoured (the
// offscreen driver, some compositors, and every window without GL) `vsyncHonoured()` is false and the shell
// paces itself.
//
// How it fails: `create` returns null and says in `error` which step failed, with SDL's own reason.
//
// Ownership: the window owns its context. Everything made on the context (the graphics device) must be gone
// before the window is destroyed; the destructor deletes the context, then the window, then gives back the
// video subsystem if it brought it up.

#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

struct WindowOptions {
    std::string title;
    bool fullscreen = false;  // true: the desktop's resolution, borderless
    int width = 0;            // size of the window when not fullscreen (the player's screen, for the player)
    int height = 0;
    bool hidden = false;      // never shown (tests, capture)
    bool openGl = true;       // false: no GL context (the CPU device draws into the window's surface)
};

struct DrawableSize {
    int width = 0;
    int height = 0;
};

class Window {
public:
    // Null on failure, with the reason in `error` (when given).
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    bool hasOpenGl() const { return context_ != nullptr; }
    // The size of the window's default framebuffer in pixels (may differ from the window size on high-DPI).
    DrawableSize drawableSize() const;
    // False when swaps are not paced by the display: the swap interval was refused, or the video driver has no
    // display to wait for (offscreen, dummy).
    bool vsyncHonoured() const { return vsyncHonoured_; }

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool ownsVideo_ = false;
    bool vsyncHonoured_ = false;
};

}  // namespace platform
