/*
 * Measures stereo sound with libebur128: a meter is set up, fed all the samples in order and only
 * then asked for its figures. Decibel conversion is separate, since peaks are reported as linear
 * values.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Dsp.h"

namespace assets {

namespace {

// `ebur128_destroy` takes the address of the pointer, so it gets that of the local copy `s`.
struct StateDeleter {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

}  // namespace

// Half of full scale gives about -6.02 dB; zero and negative values give -inf, not an error.
double toDecibels(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

bool measureLoudness(const float* stereo, std::size_t frames, LoudnessFigures* out, std::string* error) {
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, kSampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        *error = "the loudness meter could not be set up";
        return false;
    }
    // In pieces: the library takes at most its buffer's length in one call without complaint, and pieces keep
    // its working memory small.
    constexpr std::size_t kPiece = 1 << 16;
    // 100000 frames go in as pieces of 65536 and 34464.
    for (std::size_t at = 0; at < frames; at += kPiece) {
        const std::size_t n = std::min(kPiece, frames - at);
        if (ebur128_add_frames_float(state.get(), stereo + at * 2, n) != EBUR128_SUCCESS) {
            *error = "the loudness meter refused the samples";
            return false;
        }
    }
    // Collected here and copied to `out` only at the end, so a failure leaves the caller's figures
    // as they were.
    LoudnessFigures figures;
    if (ebur128_loudness_global(state.get(), &figures.integrated) != EBUR128_SUCCESS) {
        *error = "the loudness meter gave no integrated loudness";
        return false;
    }
    // A missing range counts as 0 and does not fail the measurement, unlike a missing integrated
    // loudness.
    if (ebur128_loudness_range(state.get(), &figures.range) != EBUR128_SUCCESS) figures.range = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double truePeak = 0.0, samplePeak = 0.0;
        ebur128_true_peak(state.get(), channel, &truePeak);
        ebur128_sample_peak(state.get(), channel, &samplePeak);
        figures.truePeak = std::max(figures.truePeak, truePeak);
        figures.samplePeak = std::max(figures.samplePeak, samplePeak);
    }
    *out = figures;
    return true;
}

}  // namespace assets
