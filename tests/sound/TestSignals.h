#pragma once
// Test signals for the sound tests and the sound benchmark (encoded with mp3encode/Mp3Encoder.h), so no audio
// fixture has to be committed.
//
// Header-only on purpose: the benchmark includes it without linking the test programs' sources.

#include <cmath>
#include <cstddef>
#include <vector>

namespace sound_testing {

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
