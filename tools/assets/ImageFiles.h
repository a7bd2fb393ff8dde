#pragma once
// The asset builder's own image encodings: JPEG (libturbojpeg, fixed settings, so the same pixels always give the
// same bytes) and uncompressed 32-bit TGA (our own writer, top row first). The images are the toolkit's 8-bit
// ones; PNG (previews, the contact sheet) is the toolkit's too (toolkit/PngFile.h).

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Image.h"

namespace assets {

// Throws std::runtime_error when the encoder fails (it does not on valid images).
std::vector<std::uint8_t> encodeJpeg(const toolkit::Image& image, int quality);
std::vector<std::uint8_t> encodeTga(const toolkit::Image& rgba);

// A picture file (JPEG, PNG) as RGB; false with `error` naming the file when it cannot be read.
bool loadRgb(const std::string& path, toolkit::Image* out, std::string* error);

}  // namespace assets
