#pragma once
// The window's icon, painted in code: a cream tile with a dark red brush stroke curving across it.

#include <array>
#include <cstdint>

struct SDL_Window;

namespace app {

constexpr int kIconSide = 32;
// RGBA pixels, row after row, top row first.
std::array<std::uint8_t, kIconSide * kIconSide * 4> iconPixels();
void setWindowIcon(SDL_Window* window);

}  // namespace app
