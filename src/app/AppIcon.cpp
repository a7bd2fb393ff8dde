#include "app/AppIcon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace app {

std::array<std::uint8_t, kIconSide * kIconSide * 4> iconPixels() {
    std::array<std::uint8_t, kIconSide * kIconSide * 4> rgba{};
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            // Distance from an arc through the tile; the stroke thins towards its right end.
            const double fx = (x + 0.5) / kIconSide;
            const double fy = (y + 0.5) / kIconSide;
            const double arc = 0.72 - 0.9 * (fx - 0.5) * (fx - 0.5) - 0.25 * fx;
            const double width = 0.16 - 0.08 * fx;
            const double ink = std::clamp(1.0 - std::fabs(fy - arc) / width, 0.0, 1.0);
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kIconSide + x) * 4];
            p[0] = static_cast<std::uint8_t>(236 - ink * (236 - 150));
            p[1] = static_cast<std::uint8_t>(226 - ink * (226 - 28));
            p[2] = static_cast<std::uint8_t>(200 - ink * (200 - 40));
            p[3] = 255;
        }
    }
    return rgba;
}

void setWindowIcon(SDL_Window* window) {
    auto pixels = iconPixels();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSide, kIconSide, 32, kIconSide * 4,
                                                           SDL_PIXELFORMAT_ABGR8888);
    if (!icon) return;  // an icon is a nicety: without one the window keeps the system's
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace app
