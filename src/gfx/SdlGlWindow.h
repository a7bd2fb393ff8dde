#pragma once
// `GlWindow` on an SDL2 window with an OpenGL context (see platform::Window): the drawable size and buffer swap
// of that window. Not owning: the SDL window must outlive it.

#include "gfx/GlWindow.h"

struct SDL_Window;

namespace gfx {

class SdlGlWindow final : public GlWindow {
public:
    explicit SdlGlWindow(SDL_Window* window) : window_(window) {}
    void drawableSize(int* width, int* height) const override;
    void swapBuffers() override;

private:
    SDL_Window* window_;
};

}  // namespace gfx
