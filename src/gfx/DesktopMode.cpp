/*
 * Turns SDL's desktop mode into a DisplayMode, labelled A8R8G8B8 whatever pixel format SDL
 * reports; `out` is written only on success.
 */
#include "gfx/DesktopMode.h"

#include <SDL.h>

namespace gfx {

bool desktopDisplayMode(SDL_Window* window, DisplayMode* out, std::string* error) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode{};
    // A negative index skips the second SDL call, so SDL_GetError still gives the reason the
    // window lookup failed.
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        *error = std::string("desktop display mode unknown: ") + SDL_GetError();
        return false;
    }
    *out = DisplayMode{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                       static_cast<std::uint32_t>(mode.refresh_rate), Format::A8R8G8B8};
    return true;
}

}  // namespace gfx
