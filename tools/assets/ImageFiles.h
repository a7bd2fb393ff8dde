#pragma once
// Images of the asset builder and their file encodings: JPEG (libturbojpeg, fixed settings, so the same pixels
// always give the same bytes), uncompressed 32-bit TGA (our own writer, top row first) and PNG (stb) for the
// previews and the contact sheet.

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;                // 1 (grey), 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;  // rows top first, channels interleaved

    Image() = default;
    Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h * c) {}
    std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

// Throws std::runtime_error when the encoder fails (it does not on valid images).
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality);
std::vector<std::uint8_t> encodeTga(const Image& rgba);
std::vector<std::uint8_t> encodePng(const Image& image);

// A picture file (JPEG, PNG) as RGB; false with `error` naming the file when it cannot be read.
bool loadRgb(const std::string& path, Image* out, std::string* error);

// Pixels `factor` times larger (repeated), for previews of small textures.
Image enlarged(const Image& image, int factor);

}  // namespace assets
