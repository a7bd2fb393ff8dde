#pragma once
// How much the player paints of a picture each frame, and with what alpha: the numbers the player, the preview
// and the painter's simulation of the player all take from here.

#include <array>
#include <cstdint>

namespace strokes {

// Strokes painted per frame: per level (entry L for canvas level L, per call of that level) and over all levels.
struct FrameBudgets {
    std::array<std::uint32_t, 4> level{};
    std::uint32_t frame = 0;
};

// The player's budgets: (4 - level) x 0.25 x 200 truncated (200, 150, 100, 50 for levels 0 to 3) and 500 a
// frame, which the three painted layers never reach (at most 49 + 99 + 149 strokes are counted).
constexpr FrameBudgets playerBudgets() {
    FrameBudgets b;
    for (int level = 0; level < 4; ++level) b.level[level] = static_cast<std::uint32_t>((4 - level) * 0.25 * 200.0);
    b.frame = 500;
    return b;
}

// The alpha every picture stroke of the player is drawn with.
constexpr std::uint8_t kStrokeAlpha = 230;

}  // namespace strokes
