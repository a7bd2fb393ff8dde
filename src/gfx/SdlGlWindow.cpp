/*
 * Hands size queries, swaps and context checks to SDL.
 */
#include "gfx/SdlGlWindow.h"

#include <SDL.h>

namespace gfx {

// In pixels, which can exceed window units on high-DPI displays.
void SdlGlWindow::drawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(window_, width, height); }

void SdlGlWindow::swapBuffers() { SDL_GL_SwapWindow(window_); }

// Answers for the calling thread only.
bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace gfx
