#pragma once
// An 8-bit image as files hold it: 1 (grey), 3 (RGB) or 4 (RGBA) channels per pixel, interleaved, rows top first.
// What the tools encode (PNG here, JPEG and TGA in the asset builder) and what they build previews from. The
// painter's working images are floats (paint/Image.h) and the devices' pixels BGRA words: those convert to this
// one at the edge, where a file is written.

#include <cstdint>
#include <vector>

namespace toolkit {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;  // width * height * channels

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(std::size_t(w) * std::size_t(h) * std::size_t(c)) {}
    bool empty() const { return width <= 0 || height <= 0 || channels <= 0; }
    std::uint8_t* at(int x, int y) { return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels); }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels);
    }
};

// Each pixel repeated `factor` x `factor` times, for looking at small textures and canvases.
Image enlarged(const Image& image, int factor);
// BGRA8 pixels (as the devices read them back; top row first) as RGB, alpha dropped.
Image rgbFromBgra(const std::uint8_t* bgra, int width, int height);

}  // namespace toolkit
