#pragma once
// Small signal-processing pieces for the sounds the builder makes: stereo buffers at 44.1 kHz, biquad filters,
// a reverb, envelopes, and the measurements the build checks (peak, loop seam, overlapping plays).
//
// Loops are processed circularly (`processLoop`): an effect with memory (filter, reverb) runs over two periods
// and the second is kept, so what rings past the loop's end is heard at its start, as it will be when the
// player repeats the loop.

#include <cstddef>
#include <functional>
#include <vector>

namespace assets {

inline constexpr int kSampleRate = 44100;

// Stereo, interleaved, full scale +-1.
struct Audio {
    std::vector<float> samples;
    Audio() = default;
    explicit Audio(std::size_t frames) : samples(frames * 2, 0.0f) {}
    std::size_t frames() const { return samples.size() / 2; }
    float& left(std::size_t i) { return samples[i * 2]; }
    float& right(std::size_t i) { return samples[i * 2 + 1]; }
};

std::size_t secondsToFrames(double seconds);

// Direct form I biquad (the usual audio cookbook designs), one per channel.
class Biquad {
public:
    static Biquad lowPass(double hz, double q);
    static Biquad highPass(double hz, double q);
    static Biquad bandPass(double hz, double q);  // 0 dB at the centre
    float process(float x);
    // Takes another design's coefficients and keeps this filter's memory, so a sweeping filter does not click.
    void retune(const Biquad& design);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A plain stereo reverb (parallel feedback combs into series all-passes), `wet` mixed over the dry signal.
void addReverb(Audio* audio, double roomSeconds, double damping, double wet);

// Runs `effect` over two periods of `loop` and keeps the second, so the loop stays seamless.
void processLoop(Audio* loop, const std::function<void(Audio*)>& effect);

// Scales so the largest absolute sample is `peak`.
void normalize(Audio* audio, double peak);
double peakOf(const Audio& audio);
// Linear fades over the first and last `seconds`.
void fadeInOut(Audio* audio, double inSeconds, double outSeconds);

// The step from the last frame to the first (the wrap of a loop) and the largest step between neighbouring
// frames inside, over both channels.
struct SeamSteps {
    double wrap = 0.0;
    double largestInside = 0.0;
};
SeamSteps seamSteps(const float* stereo, std::size_t frames);

// The loudest the sum of several plays of `audio` gets when they start at `offsetsSeconds` (an upper bound:
// absolute values are added).
double overlappedPeak(const Audio& audio, const std::vector<double>& offsetsSeconds);

}  // namespace assets
