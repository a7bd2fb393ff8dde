#pragma once
// Picture files made byte by byte for the tests of damaged and hostile textures: headers that claim any size,
// and TGA data with every way its packets can go wrong.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gfx_test {

// An 18-byte TGA header. `type` 1 (colour-mapped), 2 (true colour), 3 (grey), or those + 8 (run-length).
inline std::vector<std::uint8_t> tgaHeader(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                                           std::uint8_t bits, std::uint16_t mapLength = 0,
                                           std::uint8_t mapBits = 0) {
    const bool mapped = (type & 7) == 1;
    return {0,
            std::uint8_t(mapped ? 1 : 0),
            type,
            0,
            0,
            std::uint8_t(mapLength & 0xFF),
            std::uint8_t(mapLength >> 8),
            mapBits,
            0,
            0,
            0,
            0,
            std::uint8_t(width & 0xFF),
            std::uint8_t(width >> 8),
            std::uint8_t(height & 0xFF),
            std::uint8_t(height >> 8),
            bits,
            0};
}

// `bytes` followed by `more`.
inline std::vector<std::uint8_t> with(std::vector<std::uint8_t> bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}
inline std::vector<std::uint8_t> with(std::vector<std::uint8_t> bytes, std::size_t count, std::uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return bytes;
}

// A PNG of the signature and a header chunk only (no image data, no checksum check needed to read the size).
inline std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   0,   0,    0,    0,    0,    8, 6, 0, 0,  0,   0,   0,   0, 0};
    for (int i = 0; i < 4; ++i) {  // then 8-bit RGBA, and a (wrong) checksum
        b[std::size_t(16 + i)] = std::uint8_t(width >> (24 - 8 * i));
        b[std::size_t(20 + i)] = std::uint8_t(height >> (24 - 8 * i));
    }
    return b;
}

// A JPEG of a start of image, an APP0 segment and a baseline frame header only.
inline std::vector<std::uint8_t> jpegHeaderOnly(std::uint16_t width, std::uint16_t height) {
    return {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0,  // APP0 of 2 bytes
            0xFF, 0xC0, 0, 11, 8, std::uint8_t(height >> 8), std::uint8_t(height & 0xFF), std::uint8_t(width >> 8),
            std::uint8_t(width & 0xFF), 1, 1, 0x11, 0};
}

}  // namespace gfx_test
