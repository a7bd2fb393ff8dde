#pragma once
// The pictures the painter works on: float RGB images on the canvas grid, and the BGRA8 canvases the player's
// stamps land in. Values are device levels, 0 to 255, as the player's 8-bit targets hold them (no gamma: the
// device blends the bytes as they are).

#include <cstdint>
#include <vector>

#include "toolkit/Image.h"

namespace paint {

// The player's canvas, in pixels; a picture is painted at this size.
constexpr int kCanvasWidth = 512;
constexpr int kCanvasHeight = 256;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // width * height * 3, red, green, blue per pixel, top row first

    Image() = default;
    Image(int w, int h, float fill = 0.0f) : width(w), height(h), rgb(std::size_t(w) * std::size_t(h) * 3, fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    float* at(int x, int y) { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
    const float* at(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
};

// A BGRA8 target as the player's canvases hold it (bytes blue, green, red, alpha; top row first).
struct CanvasPixels {
    int width = kCanvasWidth;
    int height = kCanvasHeight;
    std::vector<std::uint8_t> bgra = std::vector<std::uint8_t>(std::size_t(kCanvasWidth) * kCanvasHeight * 4, 0);
};

// The colour channels of a canvas as an image (alpha dropped: nothing the viewer sees depends on it).
Image canvasColors(const CanvasPixels& canvas);
// An image as 8-bit RGB (for files), each level rounded and clamped to 0..255, and back.
toolkit::Image toRgbBytes(const Image& image);
Image fromRgbBytes(const toolkit::Image& rgb);

// Peak signal-to-noise ratio of `a` against `b` over the three colour channels, in dB (peak 255). Images of
// different sizes give 0; identical images give +infinity.
double psnr(const Image& a, const Image& b);

}  // namespace paint
