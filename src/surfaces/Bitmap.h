#pragma once
// A CPU-side array of colour words, row after row, with its width and height. Nothing in the player reads the
// pixels; a bitmap mostly carries the size of the pyramid level that owns it. Allocation failure throws
// (std::bad_alloc) and leaves the bitmap empty.

#include <cstdint>
#include <memory>

#include "surfaces/Color.h"

namespace surfaces {

class Bitmap {
public:
    Bitmap();
    virtual ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Replaces the pixels with width x height opaque-black ones (the old ones are freed first).
    void resize(std::uint32_t width, std::uint32_t height);
    // Frees the pixels; the size stays.
    void freePixels();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Null until the first resize.
    const Color* pixels() const { return pixels_.get(); }

private:
    std::unique_ptr<Color[]> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace surfaces
