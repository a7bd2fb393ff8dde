/*
 * Makes new images from existing pixels, by whole-number enlargement or by reordering channels,
 * and leaves the source unchanged.
 */
#include "toolkit/Image.h"

namespace toolkit {

Image enlarged(const Image& image, int factor) {
    Image out(image.width * factor, image.height * factor, image.channels);
    // Integer division finds the source pixel: with factor 3, output columns 0 to 2 read column 0.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < image.channels; ++c) out.at(x, y)[c] = image.at(x / factor, y / factor)[c];
    return out;
}

Image rgbFromBgra(const std::uint8_t* bgra, int width, int height) {
    Image rgb(width, height, 3);
    for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i) {
        rgb.pixels[i * 3 + 0] = bgra[i * 4 + 2];
        rgb.pixels[i * 3 + 1] = bgra[i * 4 + 1];
        rgb.pixels[i * 3 + 2] = bgra[i * 4 + 0];
    }
    return rgb;
}

}  // namespace toolkit
