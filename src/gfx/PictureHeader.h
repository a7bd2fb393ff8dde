#pragma once
// What a picture file says about itself before a pixel is decoded: its format (PNG, JPEG or TGA, told apart as
// stb_image tells them apart) and its size, read from the header the way the decoder will read it. Loaders check
// the size against their limits before anything is allocated for the pixels: a damaged or hostile header can
// claim any size in a few bytes.
//
// TGA has no checksum and no end marker, and its decoder quietly fills what the file lacks with black; so
// `checkTgaData` walks a TGA's pixel data as the decoder will and says where it falls short. A PNG's decoder
// sets aside as much memory as a chunk claims before it reads the chunk (a 200-byte file can ask for 2 GB), so
// `checkPngChunks` walks the chunks first.
//
// What it does not do: decode, allocate per pixel, or name the file (callers do).

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfx {

enum class PictureFormat { Png, Jpeg, Tga };

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The format and size from the first `size` bytes of a file. False with `why` (one phrase, no file name) when
// the bytes are none of the three formats, or their header is cut short or gives no size.
bool readPictureHeader(const std::uint8_t* bytes, std::size_t size, PictureHeader* out, std::string* why);

// For bytes whose header readPictureHeader read as a TGA: whether they hold every pixel the header promises,
// in packets that stay within the picture. False with `why` when the data ends early, when a run-length packet
// runs past the last pixel, or when a colour-mapped pixel names an entry the map does not have.
bool checkTgaData(const std::uint8_t* bytes, std::size_t size, std::string* why);

// For bytes whose header readPictureHeader read as a PNG: whether every chunk up to the image end (IEND) lies
// within the bytes. False with `why` for a chunk that runs past the end of the file (it is truncated, or the
// chunk's length is damaged) or a file that ends before its image end. Checksums are not checked.
bool checkPngChunks(const std::uint8_t* bytes, std::size_t size, std::string* why);

}  // namespace gfx
