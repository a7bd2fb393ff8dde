#pragma once
// Decoding of texture image files (JPEG, TGA, PNG) into 8-bit RGBA pixels, row 0 at the top (as the images are
// seen, whatever order the file stores its rows in). Images without alpha come out opaque.
//
// How it fails: `loadTextureFile` returns false and says why in `error`, without naming the file: the system's
// reason when the file cannot be read ("No such file or directory", "Is a directory"), else that it is not a
// picture it can decode and the decoder's reason. It never throws for bad data and never keeps a partial image.

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct TextureImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, R, G, B, A per pixel, top row first
};

bool loadTextureFile(const char* path, TextureImage* out, std::string* error);

}  // namespace gfx
