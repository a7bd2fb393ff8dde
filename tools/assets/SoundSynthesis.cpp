#include "SoundSynthesis.h"

#include <algorithm>
#include <cmath>

#include "NoiseField.h"
#include "toolkit/SplitMix.h"

namespace assets {

namespace {

constexpr double kTau = 2.0 * M_PI;

// Adds a mono signal into both channels with a constant-power pan (-1 left .. 1 right).
void addPanned(Audio* audio, std::size_t at, const std::vector<float>& mono, double pan) {
    const double angle = (pan + 1.0) * M_PI / 4.0;
    const float l = static_cast<float>(std::cos(angle)), r = static_cast<float>(std::sin(angle));
    for (std::size_t i = 0; i < mono.size() && at + i < audio->frames(); ++i) {
        audio->left(at + i) += mono[i] * l;
        audio->right(at + i) += mono[i] * r;
    }
}

// One tap of a loaded brush on stretched canvas: a papery click, the thump of the canvas, a little bristle hiss.
std::vector<float> tap(toolkit::SplitMix* random, double strength) {
    const std::size_t n = secondsToFrames(0.35);
    std::vector<float> out(n);
    Biquad click = Biquad::bandPass(random->uniform(1800, 3200), 1.2);
    Biquad hiss = Biquad::highPass(5000, 0.7);
    const double body = random->uniform(150, 230);
    const double bodyDecay = random->uniform(0.04, 0.07);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.0015);
        const double noise = random->signedUnit();
        const double c = click.process(static_cast<float>(noise)) * std::exp(-t / 0.018) * 2.2;
        const double h = hiss.process(static_cast<float>(noise)) * std::exp(-t / 0.006) * 0.4;
        const double b = std::sin(kTau * body * t) * std::exp(-t / bodyDecay) * 0.8;
        out[i] = static_cast<float>(strength * attack * (c + h + b));
    }
    return out;
}

}  // namespace

Audio makeImpact(std::uint64_t seed) {
    toolkit::SplitMix random(seed);
    Audio audio(secondsToFrames(5.0));
    Biquad hitFilter = Biquad::lowPass(900, 0.8);
    Biquad rumbleLeft = Biquad::lowPass(140, 0.7), rumbleRight = Biquad::lowPass(150, 0.7);
    double phase = 0.0;
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The body: a sine that falls from 95 Hz to 32 Hz, as a large drum or a distant blast does.
        const double hz = 32.0 + 63.0 * std::exp(-t / 0.12);
        phase += kTau * hz / kSampleRate;
        const double attack = std::min(1.0, t / 0.004);
        const double body = std::sin(phase) * attack * std::exp(-t / 0.55);
        const double hit = hitFilter.process(static_cast<float>(random.signedUnit())) * std::exp(-t / 0.05) * 1.6;
        // The tail: low rumble that swells a little after the hit and dies away over seconds.
        const double swell = std::min(1.0, t / 0.15) * std::exp(-t / 1.3);
        const double rl = rumbleLeft.process(static_cast<float>(random.signedUnit())) * swell * 3.5;
        const double rr = rumbleRight.process(static_cast<float>(random.signedUnit())) * swell * 3.5;
        audio.left(i) = static_cast<float>(body + hit + rl);
        audio.right(i) = static_cast<float>(body + hit + rr);
    }
    addReverb(&audio, 2.5, 0.5, 0.6);
    fadeInOut(&audio, 0.0, 0.8);
    return audio;
}

Audio makeBrushTaps(std::uint64_t seed, int taps, double seconds) {
    toolkit::SplitMix random(seed);
    Audio audio(secondsToFrames(seconds));
    double t = 0.08;
    const double spacing = (seconds - 0.6) / std::max(1, taps);
    for (int k = 0; k < taps; ++k) {
        const double strength = random.uniform(0.55, 1.0);
        addPanned(&audio, secondsToFrames(t), tap(&random, strength), random.uniform(-0.5, 0.5));
        t += spacing * random.uniform(0.6, 1.4);
        if (t > seconds - 0.4) break;
    }
    addReverb(&audio, 0.6, 0.4, 0.35);
    fadeInOut(&audio, 0.0, 0.15);
    return audio;
}

Audio makeNature(std::uint64_t seed, double seconds) {
    toolkit::SplitMix random(seed);
    const std::size_t n = secondsToFrames(seconds);
    Audio audio(n);
    // Wind: brown noise through a low-pass whose opening and level drift slowly.
    const FractalNoise gusts(static_cast<int>(seconds * 10) + 1, 1, 40.0, 3, seed + 1);
    Biquad windLeft = Biquad::lowPass(500, 0.6), windRight = Biquad::lowPass(520, 0.6);
    double brownL = 0.0, brownR = 0.0;
    Biquad brook = Biquad::bandPass(2400, 0.6);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double g = 0.5 + 0.5 * gusts.at(t * 10.0, 0.0);
        brownL = 0.995 * brownL + 0.02 * random.signedUnit();
        brownR = 0.995 * brownR + 0.02 * random.signedUnit();
        if (i % 256 == 0) {
            windLeft.retune(Biquad::lowPass(250 + 700 * g, 0.6));
            windRight.retune(Biquad::lowPass(260 + 700 * g, 0.6));
        }
        const double level = 0.3 + 0.7 * g;
        const double water = brook.process(static_cast<float>(random.signedUnit())) * 0.05;
        audio.left(i) = static_cast<float>(windLeft.process(static_cast<float>(brownL)) * level * 2.0 + water);
        audio.right(i) = static_cast<float>(windRight.process(static_cast<float>(brownR)) * level * 2.0 + water);
    }
    // The brook: many small bubbles, each a short rising whistle.
    for (double t = 0.0; t < seconds; t += random.uniform(0.005, 0.05)) {
        const std::size_t len = secondsToFrames(random.uniform(0.008, 0.03));
        const double f0 = random.uniform(500, 1400), rise = random.uniform(1.5, 3.0);
        std::vector<float> bubble(len);
        double phase = 0.0;
        for (std::size_t i = 0; i < len; ++i) {
            const double u = static_cast<double>(i) / len;
            phase += kTau * f0 * (1.0 + (rise - 1.0) * u) / kSampleRate;
            bubble[i] = static_cast<float>(std::sin(phase) * std::sin(M_PI * u) * random.uniform(0.015, 0.04));
        }
        addPanned(&audio, secondsToFrames(t), bubble, random.uniform(-0.3, 0.6));
    }
    // Birds: phrases of a few chirps, each a quick downward or upward glide with a trill.
    for (double t = random.uniform(1.0, 3.0); t < seconds - 2.0; t += random.uniform(1.5, 4.5)) {
        const double pan = random.uniform(-0.8, 0.8);
        const double base = random.uniform(2600, 4200);
        const int chirps = static_cast<int>(random.uniform(2, 6));
        const bool falling = random.uniform() < 0.6;
        double at = t;
        for (int c = 0; c < chirps; ++c) {
            const std::size_t len = secondsToFrames(random.uniform(0.05, 0.12));
            std::vector<float> chirp(len);
            double phase = 0.0;
            const double trill = random.uniform(25, 45), depth = random.uniform(150, 400);
            for (std::size_t i = 0; i < len; ++i) {
                const double u = static_cast<double>(i) / len, s = static_cast<double>(i) / kSampleRate;
                const double glide = falling ? 1.25 - 0.45 * u : 0.85 + 0.35 * u;
                phase += kTau * (base * glide + depth * std::sin(kTau * trill * s)) / kSampleRate;
                chirp[i] = static_cast<float>(std::sin(phase) * std::pow(std::sin(M_PI * u), 2.0) * 0.09);
            }
            addPanned(&audio, secondsToFrames(at), chirp, pan);
            at += random.uniform(0.09, 0.2);
        }
    }
    addReverb(&audio, 1.4, 0.5, 0.3);
    // It comes in as the closing turns the music down (within a sixth of a second): a quick fade-in takes
    // over from the music instead of leaving a hole after it.
    fadeInOut(&audio, 0.3, 4.0);
    return audio;
}

Audio makeRustleLoop(std::uint64_t seed, double seconds) {
    toolkit::SplitMix random(seed);
    const std::size_t n = secondsToFrames(seconds);
    Audio audio(n);
    // Swells of a few seconds; the lattice wraps after exactly one period, so the swells repeat with the loop.
    const int cells = std::max(2, static_cast<int>(seconds / 2.5));
    const NoiseField swell(cells, 1, seed + 1), swellRight(cells, 1, seed + 2);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n * cells;
        audio.left(i) = static_cast<float>(random.signedUnit() * (0.55 + 0.45 * swell.at(u, 0.0)));
        audio.right(i) = static_cast<float>(random.signedUnit() * (0.55 + 0.45 * swellRight.at(u, 0.0)));
    }
    // Leaves and grass: the noise shaped to a soft band, filtered around the loop so the seam does not show.
    processLoop(&audio, [](Audio* a) {
        Biquad hl = Biquad::highPass(900, 0.7), hr = Biquad::highPass(900, 0.7);
        Biquad ll = Biquad::lowPass(5200, 0.7), lr = Biquad::lowPass(5000, 0.7);
        for (std::size_t i = 0; i < a->frames(); ++i) {
            a->left(i) = ll.process(hl.process(a->left(i)));
            a->right(i) = lr.process(hr.process(a->right(i)));
        }
    });
    return audio;
}

}  // namespace assets
