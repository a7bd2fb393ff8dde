#pragma once
// The player's schedule for a picture's strokes: each frame it paints up to 50 strokes of level 3, then up to
// 100 of level 2, then up to 150 of level 1, each level's strokes in file order. A picture is complete in the
// frame that paints its last stroke (a picture with no strokes completes in its first frame). Levels are thus
// painted side by side, not one after the other: the painter simulates exactly this order.

#include <array>
#include <cstddef>

#include "paint/PaintColors.h"
#include "paint/SimulatedCanvas.h"
#include "strokes/FrameBudgets.h"
#include "strokes/StrokeFile.h"

namespace paint {

// Per level, in the order levels are painted and stored: 3, 2, 1; strokes per frame are the player's budgets.
constexpr std::array<int, 3> kLevels{3, 2, 1};
constexpr std::array<int, 3> kFrameBudget{static_cast<int>(strokes::playerBudgets().level[3]),
                                          static_cast<int>(strokes::playerBudgets().level[2]),
                                          static_cast<int>(strokes::playerBudgets().level[1])};

using PictureStrokes = std::array<strokes::StrokeSet, 3>;

// Frames the player needs to paint `counts` strokes (levels 3, 2, 1); at least 1.
int framesToComplete(const std::array<int, 3>& counts);
// The counts of a picture's sets.
std::array<int, 3> strokeCounts(const PictureStrokes& strokes);
// Bytes of the stroke file holding `strokes`.
std::size_t fileBytes(const PictureStrokes& strokes);

// Paints every stroke onto `canvas` in the player's order, on `threads` threads (0: every processor);
// `sizeFactor` gives the levels' stamp sizes and `colors` the colour each record is drawn with.
void playStrokes(const PictureStrokes& strokes, float sizeFactor, const PaintColors& colors, SimulatedCanvas& canvas,
                 int threads = 0);

}  // namespace paint
