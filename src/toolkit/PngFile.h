#pragma once
// PNG files of 8-bit images (toolkit/Image.h), encoded by stb_image_write with its default settings, so the
// same pixels always give the same bytes.
//
// How it fails: encodePng gives no bytes for an image without pixels or with other than 1 to 4 channels;
// writePng says so ("no pixels to write") or why the file could not be written (AtomicFile.h), and then
// leaves no file.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/FileError.h"
#include "toolkit/Image.h"

namespace toolkit {

std::vector<std::uint8_t> encodePng(const Image& image);
// Encodes `image` and writes it to `path` whole or not at all.
bool writePng(const std::string& path, const Image& image, FileError* error);
bool writePng(const std::string& path, const Image& image, std::string* error);

}  // namespace toolkit
