#include "paint/PaintColors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "strokes/StampGeometry.h"

namespace paint {

PaintColors::PaintColors(const std::array<float, 3>& texture, float colorFactor, std::uint8_t alpha)
    : texture_(texture), colorFactor_(colorFactor), alpha_(alpha), weight_(alpha / 255.0f) {
    // The player's own mapping, through strokeColor, so that a factor of 0 (off) is treated as it treats it.
    std::array<int, 256> drawnOf{};
    for (int b = 0; b < 256; ++b) {
        const surfaces::Color c = surfaces::Color::fromBytes(static_cast<std::uint8_t>(b), 0, 0, 255);
        drawnOf[static_cast<std::size_t>(b)] = strokes::strokeColor(c, alpha_, colorFactor_).red();
    }
    for (int level = 0; level < 256; ++level) {
        int best = 0, bestDistance = 1 << 30;
        for (int b = 0; b < 256; ++b) {
            const int d = std::abs(drawnOf[static_cast<std::size_t>(b)] - level);
            if (d < bestDistance) {
                best = b;
                bestDistance = d;
            }
        }
        byteFor_[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(best);
    }
}

PaintColor PaintColors::fromRecord(surfaces::Color record) const {
    PaintColor out;
    out.record = record;
    out.record.setAlpha(255);
    out.drawn = strokes::strokeColor(record, alpha_, colorFactor_);
    const float drawn[3] = {float(out.drawn.red()), float(out.drawn.green()), float(out.drawn.blue())};
    // The device rounds the stamp's colour to whole levels before blending it: a stamp that covers fully leaves
    // that whole level.
    for (int c = 0; c < 3; ++c)
        out.left[c] = std::round(weight_ * drawn[c] + (1.0f - weight_) * texture_[std::size_t(c)]);
    return out;
}

PaintColor PaintColors::choose(const float wanted[3]) const {
    std::uint8_t bytes[3];
    for (int c = 0; c < 3; ++c) {
        const float drawn = (wanted[c] - (1.0f - weight_) * texture_[std::size_t(c)]) / weight_;
        const auto level = static_cast<std::uint8_t>(std::lround(std::clamp(drawn, 0.0f, 255.0f)));
        bytes[c] = c == 2 ? level : byteFor_[level];  // blue is drawn as it is
    }
    return fromRecord(surfaces::Color::fromBytes(bytes[0], bytes[1], bytes[2], 255));
}

}  // namespace paint
