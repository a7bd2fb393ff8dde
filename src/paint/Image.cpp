/*
 * Converts pictures between the float RGB form, BGRA canvas bytes and 8-bit RGB images, and
 * measures how close two pictures are. Each function builds a fresh result and leaves its inputs
 * unchanged.
 */
#include "paint/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace paint {

Image canvasColors(const CanvasPixels& canvas) {
    Image image(canvas.width, canvas.height);
    const std::size_t pixels = std::size_t(canvas.width) * std::size_t(canvas.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.rgb[i * 3 + 0] = canvas.bgra[i * 4 + 2];
        image.rgb[i * 3 + 1] = canvas.bgra[i * 4 + 1];
        image.rgb[i * 3 + 2] = canvas.bgra[i * 4 + 0];
    }
    return image;
}

toolkit::Image toRgbBytes(const Image& image) {
    toolkit::Image out(image.width, image.height, 3);
    // Clamping first keeps the rounded level within a byte: 300 becomes 255 instead of wrapping to
    // 44.
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        out.pixels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(image.rgb[i], 0.0f, 255.0f)));
    return out;
}

Image fromRgbBytes(const toolkit::Image& rgb) {
    Image out(rgb.width, rgb.height);
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i) out.rgb[i] = rgb.pixels[i];
    return out;
}

double psnr(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.empty()) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    // A zero sum would make the division below divide by zero.
    if (sum == 0.0) return std::numeric_limits<double>::infinity();
    const double mse = sum / double(a.rgb.size());
    // A difference of one level in every channel gives an mse of 1, about 48.1 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace paint
