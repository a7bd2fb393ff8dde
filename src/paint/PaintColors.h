#pragma once
// From the colour a stroke should leave on the canvas to the colour word its record holds. The player paints a
// stamp with the texture's colour blended toward the vertex colour by the vertex alpha (the scene's stroke alpha,
// 230 of 255), so a stamp leaves alpha x drawn + (1 - alpha) x texture; and it draws a record's colour after
// scaling green and red by the scene's colour factor (as signed bytes). PaintColors inverts both: the drawn
// colour nearest to what is wanted that some record byte gives, and that byte.
//
// The brush colour's per-corner jitter draws from the player's one random sequence at playback time, which the
// painter cannot know: it is left out (strokes are chosen for their unjittered colour).

#include <array>
#include <cstdint>

#include "strokes/FrameBudgets.h"
#include "surfaces/Color.h"

namespace paint {

struct PaintColor {
    surfaces::Color record;  // what the stroke file holds (alpha 255; the player replaces it)
    surfaces::Color drawn;   // what the player draws with: the colour factor applied, alpha the stroke alpha
    float left[3] = {0, 0, 0};  // red, green, blue a stamp leaves where it covers fully (whole levels, 0..255)
};

class PaintColors {
public:
    // `texture`: the brush texture's colour (red, green, blue, 0..255) under its alpha.
    PaintColors(const std::array<float, 3>& texture, float colorFactor,
                std::uint8_t alpha = strokes::kStrokeAlpha);

    // The colour nearest to leaving `wanted` (red, green, blue, 0..255; any value) that a record can give.
    PaintColor choose(const float wanted[3]) const;
    // What a record's colour leaves.
    PaintColor fromRecord(surfaces::Color record) const;

private:
    std::array<float, 3> texture_;
    float colorFactor_;
    std::uint8_t alpha_;
    float weight_;  // alpha / 255
    // For red and green: the record byte whose drawn byte is nearest to each drawn level 0..255.
    std::array<std::uint8_t, 256> byteFor_;
};

}  // namespace paint
