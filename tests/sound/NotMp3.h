#pragma once
// Byte strings that are not (complete) MP3 files, for the bad-input tests of the decoder and the system.

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sound_testing {

inline std::vector<uint8_t> textBytes() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "The quick brown fox jumps over the lazy dog.\n";
    return {text.begin(), text.end()};
}

// A real PNG of noise: compressed data full of 0xFF bytes that could pass for frame headers.
inline std::vector<uint8_t> pngBytes() {
    std::vector<uint8_t> pixels(64 * 64 * 3);
    uint32_t state = 1;
    for (uint8_t& p : pixels) {
        state = state * 214013u + 2531011u;
        p = static_cast<uint8_t>(state >> 16);
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, 64, 64, 3, pixels.data(), 64 * 3);
    return png;
}

// The first `fraction` of `bytes`.
inline std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, double fraction) {
    return {bytes.begin(), bytes.begin() + static_cast<long>(static_cast<double>(bytes.size()) * fraction)};
}

}  // namespace sound_testing
