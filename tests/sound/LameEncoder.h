#pragma once
// Makes MP3 files in memory with LAME for the sound tests and the sound benchmark, so no audio fixture has to be
// committed. The encoder writes the LAME info tag (encoder delay, padding, frame count) into the first frame,
// which is what lets a gapless decoder give back exactly the samples that went in.
//
// Header-only on purpose: the benchmark includes it without linking the test programs' sources.

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace sound_testing {

struct EncodeOptions {
    int sampleRate = 44100;
    int channels = 2;       // 1 or 2
    bool vbr = true;        // VBR (quality 4) or CBR at `bitrate`
    int bitrate = 128;      // kbit/s, CBR only
    bool infoTag = true;    // the LAME info tag that carries the gapless information
};

// `pcm` holds `frames` frames, interleaved when stereo, full scale +-1. Throws when LAME refuses the settings.
inline std::vector<uint8_t> encodeMp3(const std::vector<float>& pcm, const EncodeOptions& options = {}) {
    const int channels = options.channels;
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) throw std::runtime_error("lame_init failed");
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, options.sampleRate);
    lame_set_out_samplerate(lame, options.sampleRate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    if (options.vbr) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 4.0f);
    } else {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, options.bitrate);
    }
    lame_set_bWriteVbrTag(lame, options.infoTag ? 1 : 0);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_init_params refused the settings");
    }

    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = pcm[i * static_cast<size_t>(channels)];
        right[i] = channels == 2 ? pcm[i * 2 + 1] : left[i];
    }
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(frames + frames / 4 + 7200 + 16384);
    const size_t step = 8192;  // LAME takes an int count; feeding in steps keeps the buffer bound small
    for (size_t at = 0; at < frames || frames == 0; at += step) {
        const int n = static_cast<int>(std::min(step, frames - at));
        const int written = lame_encode_buffer_ieee_float(lame, left.data() + at, right.data() + at, n,
                                                          chunk.data(), static_cast<int>(chunk.size()));
        if (written < 0) {
            lame_close(lame);
            throw std::runtime_error("lame_encode_buffer_ieee_float failed");
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + written);
        if (frames == 0) break;
    }
    const int flushed = lame_encode_flush(lame, chunk.data(), static_cast<int>(chunk.size()));
    if (flushed < 0) {
        lame_close(lame);
        throw std::runtime_error("lame_encode_flush failed");
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + flushed);
    if (options.infoTag) {
        // LAME left an empty frame at the start; the finished tag goes in its place.
        uint8_t tag[4096];
        const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        if (tagSize > sizeof tag || tagSize > out.size()) {
            lame_close(lame);
            throw std::runtime_error("lame_get_lametag_frame failed");
        }
        std::copy(tag, tag + tagSize, out.begin());
    }
    lame_close(lame);
    return out;
}

// A sine of `hz` at `amplitude`, `frames` long; the right channel is a quarter period ahead, so a swapped or
// duplicated channel shows.
inline std::vector<float> sine(size_t frames, double hz, int sampleRate = 44100, int channels = 2,
                               float amplitude = 0.5f) {
    std::vector<float> pcm(frames * static_cast<size_t>(channels));
    const double step = 2.0 * M_PI * hz / sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        pcm[i * channels] = amplitude * static_cast<float>(std::sin(step * static_cast<double>(i)));
        if (channels == 2) pcm[i * 2 + 1] = amplitude * static_cast<float>(std::cos(step * static_cast<double>(i)));
    }
    return pcm;
}

// A mono sweep from `fromHz` to `toHz` (linear in frequency): never repeats, so a misplaced copy of it shows.
inline std::vector<float> sweep(size_t frames, double fromHz, double toHz, int sampleRate = 44100,
                                float amplitude = 0.5f) {
    std::vector<float> pcm(frames);
    const double duration = static_cast<double>(frames) / sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double phase = 2.0 * M_PI * (fromHz * t + (toHz - fromHz) * t * t / (2.0 * duration));
        pcm[i] = amplitude * static_cast<float>(std::sin(phase));
    }
    return pcm;
}

}  // namespace sound_testing
