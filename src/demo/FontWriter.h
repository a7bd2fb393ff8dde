#pragma once
// A system font for plain screen text (the --hud line): Liberation Sans Bold at 18 px, rasterised on the CPU
// with stb_truetype into a small texture and drawn as one quad on the back buffer. The production itself
// creates this font and never draws with it; only the heads-up display does.
//
// How it fails: a missing font file is reported (an "Assert" box) and the writer then draws nothing.
// The text line is rasterised into a buffer made once, so drawing allocates nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Device.h"

namespace display {
class BlendState;
}
namespace surfaces {
class Brush;
}

namespace demo {

class FontWriter {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    static constexpr int kPixelHeight = 18;
    static constexpr int kLineWidth = 512;   // texture of one text line
    static constexpr int kLineHeight = 24;

    // Draws on `device` (borrowed: it must outlive the writer) into a target of `width` x `height` pixels.
    FontWriter(gfx::Device& device, std::uint32_t width, std::uint32_t height);
    virtual ~FontWriter();
    FontWriter(const FontWriter&) = delete;
    FontWriter& operator=(const FontWriter&) = delete;

    bool valid() const { return font_ != nullptr && texture_ != gfx::TextureId::None; }
    // Draws `text` (ASCII; one line, cut at the texture's width) with its top-left at (x, y) pixels of the
    // current target, in `color`. The caller has begun the frame.
    void drawText(const char* text, int x, int y, std::uint32_t color, surfaces::Brush& brush,
                  display::BlendState& blendState);
    // Rasterises `text` into the line buffer (coverage in alpha, white colour); returns the width used.
    int rasterize(const char* text);
    const std::vector<std::uint8_t>& lineBgra() const { return line_; }

    // The area the font writes in: the whole display.
    struct Area {
        std::int32_t left, top, right, bottom;
    };
    Area area() const { return area_; }

private:
    struct FontData;
    gfx::Device& device_;
    std::unique_ptr<FontData> font_;
    gfx::TextureId texture_ = gfx::TextureId::None;
    std::vector<std::uint8_t> line_;  // kLineWidth x kLineHeight BGRA
    Area area_{};
};

}  // namespace demo
