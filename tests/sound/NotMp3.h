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

// `mp3` (MPEG-1 layer III, as our encoder writes at 32 to 48 kHz) with the four header bytes of frames `first`
// to `last` (counted from the info-tag frame, 0) cleared: every byte is still there, but the decoder must skip
// those frames.
inline std::vector<uint8_t> withDamagedFrames(std::vector<uint8_t> mp3, int first, int last) {
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    size_t at = 0;
    for (int frame = 0; frame <= last && at + 4 <= mp3.size(); ++frame) {
        const int kbps = kKbps[mp3[at + 2] >> 4], rate = kRates[(mp3[at + 2] >> 2) & 3];
        const size_t length = static_cast<size_t>(144 * kbps * 1000 / rate + ((mp3[at + 2] >> 1) & 1));
        if (frame >= first) mp3[at] = mp3[at + 1] = mp3[at + 2] = mp3[at + 3] = 0;
        at += length;
    }
    return mp3;
}

// `mp3` with the frame count of its info tag replaced by `frames` (the tag then announces another length).
inline std::vector<uint8_t> withAnnouncedFrames(std::vector<uint8_t> mp3, uint32_t frames) {
    for (size_t at = 0; at + 12 <= mp3.size() && at < 200; ++at) {
        const bool tag = (mp3[at] == 'X' && mp3[at + 1] == 'i' && mp3[at + 2] == 'n' && mp3[at + 3] == 'g') ||
                         (mp3[at] == 'I' && mp3[at + 1] == 'n' && mp3[at + 2] == 'f' && mp3[at + 3] == 'o');
        if (!tag || !(mp3[at + 7] & 1)) continue;
        for (int i = 0; i < 4; ++i) mp3[at + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(frames >> (24 - 8 * i));
        return mp3;
    }
    return {};
}

}  // namespace sound_testing
