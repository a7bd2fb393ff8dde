#pragma once
// The display mode a driver reports: the desktop's, on the screen that shows `window` (the first screen when
// there is no window). Both drivers answer getAdapterDisplayMode with it.
//
// How it fails: false, with SDL's reason in `error`, when the video subsystem knows no such screen.

#include <string>

#include "gfx/Driver.h"

struct SDL_Window;

namespace gfx {

bool desktopDisplayMode(SDL_Window* window, DisplayMode* out, std::string* error);

}  // namespace gfx
