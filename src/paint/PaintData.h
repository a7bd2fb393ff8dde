#pragma once
// What the painter needs from a production's Data folder: the brush texture the player stamps with
// ("Data/brushA1.tga") and the paper it shows the canvas over ("Data/canvas.jpg"), decoded by the player's own
// texture decoder so that both see the same pixels.
//
// How it fails: loadPaintData returns false with a message naming the file and what is wrong.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/Image.h"

namespace paint {

struct BrushTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first, as loaded

    // Mean red, green and blue of the texture weighed by its alpha (white for a texture with no alpha at all).
    std::array<float, 3> meanColor() const;
};

struct PaintData {
    BrushTexture brush;
    Image paper;  // as the texture file holds it
};

// Relative to the folder that holds Data/.
constexpr const char* kBrushFile = "Data/brushA1.tga";
constexpr const char* kPaperFile = "Data/canvas.jpg";

// Loads both from `dataDir`/Data.
bool loadPaintData(const std::string& dataDir, PaintData* out, std::string* error);

}  // namespace paint
