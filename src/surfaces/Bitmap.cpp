#include "surfaces/Bitmap.h"

#include <cstddef>

namespace surfaces {

Bitmap::Bitmap() = default;
Bitmap::~Bitmap() = default;

void Bitmap::resize(std::uint32_t width, std::uint32_t height) {
    pixels_.reset();
    width_ = 0;
    height_ = 0;
    // Value-initialised: every pixel is a default Color, opaque black.
    pixels_ = std::make_unique<Color[]>(std::size_t{width} * height);
    width_ = width;
    height_ = height;
}

void Bitmap::freePixels() { pixels_.reset(); }

}  // namespace surfaces
