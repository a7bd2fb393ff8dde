/*
 * Filters, reverberates, fades, scales and measures sound held as interleaved stereo floats. A
 * biquad comes from one of three factories over a shared coefficient formula and is then fed one
 * sample at a time; it remembers the last two inputs and outputs, so samples must arrive in order.
 * The buffer functions change an `Audio` in place or only read it, and `processLoop` can wrap
 * those with memory, such as the reverb. Fade lengths and start times pass through
 * `secondsToFrames`.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace assets {

// Rounds to the nearest frame: 0.004 s is 176.4 frames and gives 176.
std::size_t secondsToFrames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kSampleRate)); }

namespace {

struct Coefficients {
    double b0, b1, b2, a0, a1, a2;
};

// `kind` is 0 for low-pass, 1 for high-pass, anything else for band-pass. `hz` must lie between 0
// and half the sample rate and `q` above 0, which keeps alpha positive and the filter stable. The
// factories divide a0 out, so `process` needs no division.
Coefficients design(double hz, double q, int kind) {
    const double w = 2.0 * M_PI * hz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    switch (kind) {
        case 0: return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
        case 1: return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
        default: return {alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
    }
}

}  // namespace

Biquad Biquad::lowPass(double hz, double q) {
    Biquad b;
    const Coefficients k = design(hz, q, 0);
    b.b0_ = k.b0 / k.a0, b.b1_ = k.b1 / k.a0, b.b2_ = k.b2 / k.a0, b.a1_ = k.a1 / k.a0, b.a2_ = k.a2 / k.a0;
    return b;
}

Biquad Biquad::highPass(double hz, double q) {
    Biquad b;
    const Coefficients k = design(hz, q, 1);
    b.b0_ = k.b0 / k.a0, b.b1_ = k.b1 / k.a0, b.b2_ = k.b2 / k.a0, b.a1_ = k.a1 / k.a0, b.a2_ = k.a2 / k.a0;
    return b;
}

Biquad Biquad::bandPass(double hz, double q) {
    Biquad b;
    const Coefficients k = design(hz, q, 2);
    b.b0_ = k.b0 / k.a0, b.b1_ = k.b1 / k.a0, b.b2_ = k.b2 / k.a0, b.a1_ = k.a1 / k.a0, b.a2_ = k.a2 / k.a0;
    return b;
}

void Biquad::retune(const Biquad& design) {
    b0_ = design.b0_, b1_ = design.b1_, b2_ = design.b2_, a1_ = design.a1_, a2_ = design.a2_;
}

float Biquad::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values move first; otherwise the newest would fill both slots. The memory keeps y
    // in double, and only the returned value is rounded to float.
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

void addReverb(Audio* audio, double roomSeconds, double damping, double wet) {
    // Comb and all-pass lengths in frames at 44.1 kHz, the right channel's a little longer for width.
    static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPasses[] = {556, 441, 341, 225};
    const std::size_t n = audio->frames();
    for (int channel = 0; channel < 2; ++channel) {
        const int spread = channel * 23;
        std::vector<float> out(n, 0.0f);
        for (int length : kCombs) {
            // With 1116 frames and a one-second room the feedback is about 0.84; after 44100 /
            // 1116, some 39.5 trips, that multiplies to 0.001.
            const int d = length + spread;
            // Feedback so that the comb decays by 60 dB in roomSeconds.
            const double feedback = std::pow(10.0, -3.0 * d / (roomSeconds * kSampleRate));
            std::vector<float> line(static_cast<std::size_t>(d), 0.0f);
            double filtered = 0.0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // Read before it is overwritten, the slot holds what was written d frames ago. The
                // one-pole low-pass in the feedback path makes high frequencies die away sooner as
                // `damping` rises.
                const float delayed = line[at];
                filtered = delayed * (1.0 - damping) + filtered * damping;
                line[at] = static_cast<float>(audio->samples[i * 2 + channel] * 0.015 + filtered * feedback);
                out[i] += delayed;
                at = (at + 1) % line.size();
            }
        }
        // Each stage rewrites `out` for the next, so these run in series, whereas the combs all
        // read the dry input and add up.
        for (int length : kAllPasses) {
            std::vector<float> line(static_cast<std::size_t>(length + spread), 0.0f);
            std::size_t at = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const float delayed = line[at];
                const float input = out[i];
                line[at] = input + delayed * 0.5f;
                out[i] = delayed - input;
                at = (at + 1) % line.size();
            }
        }
        // The dry samples change only here, once every comb of this channel has read them. The
        // length stays n, so a tail past the end is dropped.
        for (std::size_t i = 0; i < n; ++i) audio->samples[i * 2 + channel] += static_cast<float>(wet * out[i]);
    }
}

// The first period only fills the effect's memory. `effect` must leave the buffer two periods
// long, since everything after the first is copied back over the loop.
void processLoop(Audio* loop, const std::function<void(Audio*)>& effect) {
    const std::size_t n = loop->frames();
    Audio twice(n * 2);
    std::copy(loop->samples.begin(), loop->samples.end(), twice.samples.begin());
    std::copy(loop->samples.begin(), loop->samples.end(), twice.samples.begin() + static_cast<long>(n * 2));
    effect(&twice);
    std::copy(twice.samples.begin() + static_cast<long>(n * 2), twice.samples.end(), loop->samples.begin());
}

double peakOf(const Audio& audio) {
    double peak = 0.0;
    for (float s : audio.samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

void normalize(Audio* audio, double peak) {
    const double current = peakOf(*audio);
    // Silence is left as it is; its gain would be a division by zero.
    if (current <= 0.0) return;
    const float gain = static_cast<float>(peak / current);
    for (float& s : audio->samples) s *= gain;
}

// Where the two fades overlap, both gains apply. A fade-in of four frames gets 0, 0.25, 0.5 and
// 0.75, and the fifth frame is untouched.
void fadeInOut(Audio* audio, double inSeconds, double outSeconds) {
    const std::size_t n = audio->frames();
    const std::size_t in = std::min(n, secondsToFrames(inSeconds)), out = std::min(n, secondsToFrames(outSeconds));
    for (std::size_t i = 0; i < in; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(in);
        audio->left(i) *= g, audio->right(i) *= g;
    }
    for (std::size_t i = 0; i < out; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(out);
        audio->left(n - 1 - i) *= g, audio->right(n - 1 - i) *= g;
    }
}

SeamSteps seamSteps(const float* stereo, std::size_t frames) {
    SeamSteps steps;
    if (frames < 2) return steps;
    for (int c = 0; c < 2; ++c) {
        steps.wrap = std::max(steps.wrap, static_cast<double>(std::fabs(stereo[c] - stereo[(frames - 1) * 2 + c])));
        for (std::size_t i = 1; i < frames; ++i)
            steps.largestInside = std::max(
                steps.largestInside, static_cast<double>(std::fabs(stereo[i * 2 + c] - stereo[(i - 1) * 2 + c])));
    }
    return steps;
}

double overlappedPeak(const Audio& audio, const std::vector<double>& offsetsSeconds) {
    std::size_t last = 0;
    for (double o : offsetsSeconds) last = std::max(last, secondsToFrames(o));
    // Room for the latest start plus one whole play keeps `start + i` inside; with no offsets the
    // result is 0.
    std::vector<float> sum((last + audio.frames()) * 2, 0.0f);
    for (double o : offsetsSeconds) {
        const std::size_t start = secondsToFrames(o) * 2;
        for (std::size_t i = 0; i < audio.samples.size(); ++i) sum[start + i] += std::fabs(audio.samples[i]);
    }
    double peak = 0.0;
    for (float s : sum) peak = std::max(peak, static_cast<double>(s));
    return peak;
}

}  // namespace assets
