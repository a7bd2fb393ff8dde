#pragma once
// Loudness as broadcasters and streaming services measure it (EBU R128 / ITU-R BS.1770, through libebur128):
// integrated loudness in LUFS over a whole signal (K-weighted, gated), its true peak (4x oversampled), its
// sample peak and its loudness range. The asset builder masters each sound to a loudness and measures the
// player's mix of the whole demo with it.
//
// How it fails: `measureLoudness` returns false with a sentence when the library cannot set up its state
// (out of memory); silence measures -inf LUFS, which is not a failure.

#include <cstddef>
#include <string>

namespace assets {

struct LoudnessFigures {
    double integrated = 0.0;  // LUFS; -inf for silence
    double truePeak = 0.0;    // linear, full scale 1, the larger of the two channels
    double samplePeak = 0.0;  // linear
    double range = 0.0;       // LU (loudness range); 0 for signals shorter than its 3 s windows
};

// `stereo`: `frames` interleaved stereo frames at 44.1 kHz, full scale +-1.
bool measureLoudness(const float* stereo, std::size_t frames, LoudnessFigures* out, std::string* error);

// 20 log10(linear), with silence as -inf.
double toDecibels(double linear);

}  // namespace assets
