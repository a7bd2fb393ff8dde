#include "Mastering.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Loudness.h"

namespace assets {

namespace {

// Band-limited interpolation at the quarter points between frames: a windowed sinc of kHalfTaps frames each
// side (Blackman window), one set of taps per quarter.
constexpr int kHalfTaps = 12;
constexpr int kPhases = 4;
constexpr double kLimiterMargin = 0.98855;  // -0.1 dB

struct InterpolationTaps {
    float taps[kPhases - 1][2 * kHalfTaps];
    InterpolationTaps() {
        for (int p = 1; p < kPhases; ++p) {
            const double frac = static_cast<double>(p) / kPhases;
            double sum = 0.0;
            for (int j = 0; j < 2 * kHalfTaps; ++j) {
                const double t = (j - kHalfTaps + 1) - frac;  // offset of source frame i + j - kHalfTaps + 1
                const double sinc = std::fabs(t) < 1e-12 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
                const double w = (t + kHalfTaps) / (2.0 * kHalfTaps);  // 0..1 across the window
                const double blackman = 0.42 - 0.5 * std::cos(2 * M_PI * w) + 0.08 * std::cos(4 * M_PI * w);
                taps[p - 1][j] = static_cast<float>(sinc * blackman);
                sum += sinc * blackman;
            }
            for (float& t : taps[p - 1]) t = static_cast<float>(t / sum);
        }
    }
};

// Index `i` of an n-frame signal: wrapped for a loop, clamped to silence outside a one-shot (-1 = silence).
std::ptrdiff_t frameAt(std::ptrdiff_t i, std::ptrdiff_t n, bool loop) {
    if (loop) return ((i % n) + n) % n;
    return i < 0 || i >= n ? -1 : i;
}

}  // namespace

void removeDc(Audio* audio, bool loop) {
    const auto filter = [](Audio* a) {
        for (int c = 0; c < 2; ++c) {
            Biquad highPass = Biquad::highPass(kDcCutoffHz, M_SQRT1_2);
            for (std::size_t i = 0; i < a->frames(); ++i) a->samples[i * 2 + c] = highPass.process(a->samples[i * 2 + c]);
        }
    };
    if (!loop) return filter(audio);
    // Around the seam; the filter's memory of a fifteen-hertz corner lasts a fraction of a second, far less
    // than one period of any loop.
    processLoop(audio, filter);
}

void fadeEdges(Audio* audio, double inSeconds, double outSeconds) {
    const std::size_t n = audio->frames();
    const std::size_t in = std::min(n, secondsToFrames(inSeconds)), out = std::min(n, secondsToFrames(outSeconds));
    auto shape = [](std::size_t i, std::size_t length) {
        return static_cast<float>(0.5 - 0.5 * std::cos(M_PI * (static_cast<double>(i) + 0.5) / static_cast<double>(length)));
    };
    for (std::size_t i = 0; i < in; ++i) {
        const float g = shape(i, in);
        audio->left(i) *= g, audio->right(i) *= g;
    }
    for (std::size_t i = 0; i < out; ++i) {
        const float g = shape(i, out);
        audio->left(n - 1 - i) *= g, audio->right(n - 1 - i) *= g;
    }
}

void startLoopQuietly(Audio* loop, double seconds) {
    const std::size_t n = loop->frames();
    const std::size_t search = std::min(n, secondsToFrames(seconds));
    std::size_t best = 0;
    float least = 1e30f;
    for (std::size_t i = 0; i < search; ++i) {
        const float level = std::fabs(loop->left(i)) + std::fabs(loop->right(i));
        if (level < least) least = level, best = i;
    }
    std::rotate(loop->samples.begin(), loop->samples.begin() + static_cast<std::ptrdiff_t>(best * 2), loop->samples.end());
}

std::vector<float> interSamplePeaks(const Audio& audio, bool loop) {
    static const InterpolationTaps kTaps;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(audio.frames());
    std::vector<float> peaks(audio.frames(), 0.0f);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c) {
            peak = std::max(peak, std::fabs(audio.samples[static_cast<std::size_t>(i) * 2 + c]));
            for (int p = 0; p < kPhases - 1; ++p) {
                float v = 0.0f;
                for (int j = 0; j < 2 * kHalfTaps; ++j) {
                    const std::ptrdiff_t at = frameAt(i + j - kHalfTaps + 1, n, loop);
                    if (at >= 0) v += kTaps.taps[p][j] * audio.samples[static_cast<std::size_t>(at) * 2 + c];
                }
                peak = std::max(peak, std::fabs(v));
            }
        }
        peaks[static_cast<std::size_t>(i)] = peak;
    }
    return peaks;
}

namespace {

// The limiter's gain for each frame of a sound that is silent before and after.
std::vector<double> limiterGain(const std::vector<float>& peaks, double ceiling, std::size_t attack, double rise) {
    const std::size_t n = peaks.size();
    // What each frame needs on its own; a peak between frames i and i + 1 is held down by both.
    std::vector<double> need(n, 1.0);
    for (std::size_t i = 0; i < n; ++i)
        if (peaks[i] > ceiling) {
            need[i] = std::min(need[i], ceiling / peaks[i]);
            if (i + 1 < n) need[i + 1] = std::min(need[i + 1], ceiling / peaks[i]);
        }
    // The least need within the next `attack` frames (a sliding minimum)...
    std::vector<double> ahead(n);
    std::deque<std::size_t> window;  // indices of increasing need
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (; next < std::min(n, i + attack); ++next) {
            while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i) window.pop_front();
        ahead[i] = need[window.front()];
    }
    // ...averaged over the last `attack` frames (before the start: nothing needed). A frame with a peak gets no
    // more than its need, since every minimum averaged there saw it; the gain eases down over the attack.
    std::vector<double> gain(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += ahead[i];
        sum -= i >= attack ? ahead[i - attack] : 1.0;
        gain[i] = (sum + static_cast<double>(attack)) / static_cast<double>(attack);
    }
    // The release: the gain follows a fall at once but rises back slowly.
    double g = 1.0;
    for (std::size_t i = 0; i < n; ++i) gain[i] = g = std::min(gain[i], g + (1.0 - g) * rise);
    return gain;
}

}  // namespace

void limitPeaks(Audio* audio, double ceiling, bool loop, double attackSeconds, double releaseSeconds) {
    const std::size_t n = audio->frames();
    if (n == 0) return;
    // A tenth of a decibel of room: other meters interpolate between samples a little differently.
    ceiling *= kLimiterMargin;
    const std::size_t attack = std::max<std::size_t>(1, secondsToFrames(attackSeconds));
    const double rise = 1.0 - std::exp(-1.0 / (releaseSeconds * kSampleRate));
    if (!loop) {
        const std::vector<double> gain = limiterGain(interSamplePeaks(*audio, false), ceiling, attack, rise);
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) audio->samples[i * 2 + c] = static_cast<float>(audio->samples[i * 2 + c] * gain[i]);
        return;
    }
    // A loop is limited as the player plays it: three periods in a row, of which the middle one keeps its gain
    // (the period before gives it the release, the one after the look-ahead).
    const std::vector<float> once = interSamplePeaks(*audio, true);
    std::vector<float> thrice;
    for (int k = 0; k < 3; ++k) thrice.insert(thrice.end(), once.begin(), once.end());
    const std::vector<double> gain = limiterGain(thrice, ceiling, attack, rise);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            audio->samples[i * 2 + c] = static_cast<float>(audio->samples[i * 2 + c] * gain[n + i]);
}

double largestMean(const float* stereo, std::size_t frames) {
    double sum[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < frames; ++i) sum[0] += stereo[i * 2], sum[1] += stereo[i * 2 + 1];
    if (frames == 0) return 0.0;
    return std::max(std::fabs(sum[0]), std::fabs(sum[1])) / static_cast<double>(frames);
}

bool master(Audio* audio, const MasterTarget& target, bool loop, MasterFigures* figures, std::string* error) {
    removeDc(audio, loop);
    if (loop) startLoopQuietly(audio, 0.05);
    else fadeEdges(audio, kFadeInSeconds, kFadeOutSeconds);
    const Audio clean = *audio;
    const double ceiling = std::pow(10.0, target.ceiling / 20.0);
    // The limiter takes a little loudness off; a few rounds of measuring and correcting the gain settle it.
    double gainDb = 0.0;
    LoudnessFigures measured;
    for (int round = 0; round < 12; ++round) {
        *audio = clean;
        const float g = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (float& s : audio->samples) s *= g;
        limitPeaks(audio, ceiling, loop);
        if (!measureLoudness(audio->samples.data(), audio->frames(), &measured, error)) return false;
        if (!std::isfinite(measured.integrated)) {
            *error = "the sound is silent: it has no loudness to master";
            return false;
        }
        const double miss = target.loudness - measured.integrated;
        if (std::fabs(miss) < 0.05) break;
        gainDb += miss;
    }
    figures->loudness = measured.integrated;
    figures->truePeak = toDecibels(measured.truePeak);
    figures->gain = gainDb;
    figures->mean = largestMean(audio->samples.data(), audio->frames());
    return true;
}

}  // namespace assets
