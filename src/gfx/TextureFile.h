#pragma once
// Decoding of texture image files (JPEG, TGA, PNG) into 8-bit RGBA pixels, row 0 at the top (as the images are
// seen, whatever order the file stores its rows in). Images without alpha come out opaque.
//
// Limits, checked from the file's header before anything is allocated for its pixels (PictureHeader.h): a side
// of at most kMaxTextureSide pixels, and a file of at most kMaxTextureFileBytes. A TGA must hold every pixel its
// header promises, in run-length packets that stay inside the picture (its decoder would fill the rest with
// black without a word); a PNG's chunks must lie inside the file (its decoder would first set aside what a
// damaged length claims, up to 4 GB).
//
// How it fails: `loadTextureFile` returns false and says why in `error`, without naming the file: the system's
// reason when the file cannot be read ("No such file or directory", "Is a directory", "Not a regular file (a
// named pipe)": it never waits on a pipe or a device), a size over the limits, a damaged TGA, else that it is
// not a picture it can decode and the decoder's reason. It never throws for bad data and never keeps a partial
// image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// The largest texture side our devices take: the CPU device's own limit and what GL drivers give at least on
// the hardware we run on (llvmpipe's GL_MAX_TEXTURE_SIZE). A production needs nothing larger: its canvas is
// 512 x 256 and its photos are fitted to it.
constexpr std::uint32_t kMaxTextureSide = 16384;
// The largest file read as a texture: a kMaxTextureSide square stored as an uncompressed 32-bit TGA, with room
// for its image ID, colour map and footer. Anything longer cannot be a texture the devices take.
constexpr std::uint64_t kMaxTextureFileBytes = std::uint64_t{kMaxTextureSide} * kMaxTextureSide * 4 + (1u << 20);

struct TextureImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, R, G, B, A per pixel, top row first
};

bool loadTextureFile(const char* path, TextureImage* out, std::string* error);
// The same checks and decoding for the bytes of a file already read.
bool decodeTextureFile(const std::uint8_t* bytes, std::size_t size, TextureImage* out, std::string* error);

}  // namespace gfx
