#pragma once
// Where each of the demo's texts puts its letters on the screen: the text painted alone, in white on black,
// with the player's own font, brush and text drawing (on an offscreen display, as tessary-textshot paints), then
// taken from the 512 x 256 canvas to the 1024 x 768 screen it is stretched over. From that coverage: the
// letters' cores (well inside the strokes, whatever the random shake of the next frame) and a ring around them
// (the picture the letters stand on, not the letters of the scene's other texts).
//
// How it fails: `makeTextMasks` returns false with a sentence when there is no display, font or brush.

#include <cstdint>
#include <string>
#include <vector>

#include "Timeline.h"

namespace measure {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

struct TextMask {
    std::vector<std::uint32_t> letters;  // screen pixel indices inside the letters
    std::vector<std::uint32_t> around;   // screen pixel indices of the ring around them
};

// One mask per text of demoTexts(), painted with the font and brush of `root`/Data.
bool makeTextMasks(const std::string& root, std::vector<TextMask>* out, std::string* error);

// The masks of a coverage image (512 x 256, 0..1): letters where the coverage is at least `core` and stays so
// within `shake` canvas pixels; the ring from `gap` to `reach` canvas pixels away from any coverage, and at least
// `gap` away from any coverage of `others` (other texts; may be empty).
TextMask maskOf(const std::vector<float>& coverage, const std::vector<float>& others, float core, int shake, int gap,
                int reach);

}  // namespace measure
