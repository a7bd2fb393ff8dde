#pragma once
// Pictures and painting set-ups for the painter's tests: small, made in code, quick to paint.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/Image.h"
#include "paint/PaintData.h"
#include "paint/Painter.h"

namespace paint_test {

inline std::string fixtureDir() { return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures"; }

// The fixture production's brush (a soft white disc) over a flat paper.
inline paint::PaintData flatPaperData(float paper = 225.0f) {
    paint::PaintData data;
    std::string error;
    paint::loadPaintData(fixtureDir(), &data, &error);
    data.paper = paint::Image(64, 64, paper);
    return data;
}

// A canvas-sized picture with something to paint: a warm-to-cool gradient, a dark disc, a light bar and a
// thin diagonal line.
inline paint::Image shapesPicture() {
    paint::Image image(paint::kCanvasWidth, paint::kCanvasHeight);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float* p = image.at(x, y);
            p[0] = 200.0f - 120.0f * float(x) / float(image.width);
            p[1] = 150.0f + 50.0f * float(y) / float(image.height);
            p[2] = 60.0f + 140.0f * float(x) / float(image.width);
            if (std::hypot(x - 150.0, y - 120.0) < 60.0) p[0] = 40.0f, p[1] = 50.0f, p[2] = 90.0f;
            if (x > 300 && x < 460 && y > 40 && y < 90) p[0] = 240.0f, p[1] = 230.0f, p[2] = 120.0f;
            if (std::abs((x - 250) - 2 * (y - 128)) < 3) p[0] = 20.0f, p[1] = 20.0f, p[2] = 20.0f;
        }
    return image;
}

// Options for a quick painting: small budgets, two threads.
inline paint::PainterOptions quickOptions(paint::Method method = paint::Method::Optimized,
                                          paint::Target target = paint::Target::Canvas) {
    paint::PainterOptions options;
    options.method = method;
    options.target = target;
    options.maxStrokes = {40, 150, 300};
    options.threads = 2;
    return options;
}

// Small files that claim a picture of `width` x `height` and hold (almost) none of it: a PNG's signature and
// header, a JPEG's start and frame header, a TGA's header and 50 bytes (TGA has no signature at all).
inline std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    bytes.insert(bytes.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGB, then a CRC nothing reads first
    return bytes;
}

inline std::vector<std::uint8_t> jpegClaiming(std::uint16_t width, std::uint16_t height) {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
            std::uint8_t(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
}

inline std::vector<std::uint8_t> tgaClaiming(std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> bytes(18 + 50, 0);
    bytes[2] = 2;  // uncompressed true colour
    bytes[12] = std::uint8_t(width);
    bytes[13] = std::uint8_t(width >> 8);
    bytes[14] = std::uint8_t(height);
    bytes[15] = std::uint8_t(height >> 8);
    bytes[16] = 24;  // bits a pixel
    return bytes;
}

}  // namespace paint_test
