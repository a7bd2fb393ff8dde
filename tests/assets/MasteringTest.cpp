#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Loudness.h"
#include "Mastering.h"
#include "toolkit/SplitMix.h"

namespace {

using assets::Audio;

Audio noise(std::size_t frames, std::uint64_t seed, double level) {
    toolkit::SplitMix random(seed);
    Audio audio(frames);
    for (float& s : audio.samples) s = static_cast<float>(random.signedUnit() * level);
    return audio;
}

// A 1 kHz sine of `amplitude` in both channels.
Audio sine(double seconds, double hz, double amplitude, double phase = 0.0) {
    Audio audio(assets::secondsToFrames(seconds));
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / assets::kSampleRate + phase));
        audio.left(i) = audio.right(i) = v;
    }
    return audio;
}

double largestPeak(const Audio& audio, bool loop) {
    const std::vector<float> peaks = assets::interSamplePeaks(audio, loop);
    return *std::max_element(peaks.begin(), peaks.end());
}

TEST(Loudness, TheReferenceSineMeasuresItsLevel) {
    // The standard's reference: a 1 kHz sine at -23 dBFS in both channels measures -23 LUFS.
    const Audio a = sine(10.0, 1000.0, std::pow(10.0, -23.0 / 20.0));
    assets::LoudnessFigures f;
    std::string error;
    ASSERT_TRUE(assets::measureLoudness(a.samples.data(), a.frames(), &f, &error)) << error;
    EXPECT_NEAR(f.integrated, -23.0, 0.1);
    EXPECT_NEAR(assets::toDecibels(f.samplePeak), -23.0, 0.05);
    const Audio silence(44100);
    ASSERT_TRUE(assets::measureLoudness(silence.samples.data(), silence.frames(), &f, &error)) << error;
    EXPECT_TRUE(std::isinf(f.integrated) && f.integrated < 0) << "silence has no loudness";
}

TEST(Mastering, InterSamplePeaksAreFoundBetweenTheSamples) {
    // A quarter of the sample rate at 45 degrees: every sample is at 0.707 of the wave's true peak of 1.
    const Audio a = sine(0.1, assets::kSampleRate / 4.0, 1.0, M_PI / 4);
    double samplePeak = 0.0;
    for (float s : a.samples) samplePeak = std::max(samplePeak, static_cast<double>(std::fabs(s)));
    EXPECT_NEAR(samplePeak, M_SQRT1_2, 1e-3);
    // Found, and if anything a little over: a short interpolator rings a little this close to the top of the band.
    EXPECT_GE(largestPeak(a, true), 0.99);
    EXPECT_LE(largestPeak(a, true), 1.03);
}

TEST(Mastering, RemovingDcLeavesNoOffset) {
    // An offset of 0.05 (as a synthesiser's reverb can leave) under noise: around a loop the high-pass takes
    // it out exactly; a one-shot keeps only the filter's settling, which its fades then mostly take.
    for (bool loop : {true, false}) {
        Audio a = noise(assets::secondsToFrames(3.0), 3, 0.2);
        for (float& s : a.samples) s += 0.05f;
        assets::removeDc(&a, loop);
        if (!loop) assets::fadeEdges(&a, assets::kFadeInSeconds, assets::kFadeOutSeconds);
        EXPECT_LT(assets::largestMean(a.samples.data(), a.frames()), assets::kMaxMean) << (loop ? "loop" : "one-shot");
        if (loop) {
            const assets::SeamSteps steps = assets::seamSteps(a.samples.data(), a.frames());
            EXPECT_LE(steps.wrap, steps.largestInside);
        }
    }
}

TEST(Mastering, AOneShotStartsAndEndsAtSilence) {
    Audio a = noise(10000, 4, 0.5);
    assets::fadeEdges(&a, assets::kFadeInSeconds, assets::kFadeOutSeconds);
    EXPECT_LT(std::fabs(a.left(0)) + std::fabs(a.right(0)), 0.01f);
    EXPECT_LT(std::fabs(a.left(a.frames() - 1)) + std::fabs(a.right(a.frames() - 1)), 0.01f);
    // Past the fades the sound is untouched.
    Audio b = noise(10000, 4, 0.5);
    EXPECT_EQ(a.left(5000), b.left(5000));
}

TEST(Mastering, ALoopStartsAtItsQuietestFrameAndKeepsItsFrames) {
    Audio a = noise(5000, 6, 0.5);
    a.left(700) = 0.001f, a.right(700) = -0.001f;
    Audio turned = a;
    assets::startLoopQuietly(&turned, 0.02);  // 882 frames
    EXPECT_EQ(turned.left(0), 0.001f);
    for (std::size_t i = 0; i < a.frames(); ++i) ASSERT_EQ(turned.left(i), a.left((i + 700) % a.frames()));
}

TEST(Mastering, TheLimiterKeepsPeaksUnderItsCeilingAndLeavesQuietPartsAlone) {
    // Quiet noise with a loud burst in the middle.
    Audio a = noise(assets::secondsToFrames(2.0), 7, 0.1);
    for (std::size_t i = 40000; i < 42000; ++i) a.left(i) *= 9.0f, a.right(i) *= 9.0f;
    Audio before = a;
    const double ceiling = 0.5;
    assets::limitPeaks(&a, ceiling, false);
    EXPECT_LE(largestPeak(a, false), ceiling);
    EXPECT_EQ(a.left(1000), before.left(1000)) << "far before the burst";
    EXPECT_NEAR(a.left(80000) / before.left(80000), 1.0, 0.005) << "recovered within a second after the burst";
    for (std::size_t i = 0; i < a.samples.size(); ++i)
        ASSERT_LE(std::fabs(a.samples[i]), std::fabs(before.samples[i]) + 1e-7f) << "the limiter only lowers";
}

TEST(Mastering, ALimitedLoopStaysSeamless) {
    // The burst straddles the seam: limited as one-shot, its two halves would get different gains.
    Audio a = noise(20000, 8, 0.1);
    assets::processLoop(&a, [](Audio* x) {
        assets::Biquad l = assets::Biquad::lowPass(2000, 0.7), r = assets::Biquad::lowPass(2000, 0.7);
        for (std::size_t i = 0; i < x->frames(); ++i) x->left(i) = l.process(x->left(i)), x->right(i) = r.process(x->right(i));
    });
    for (std::size_t i = 0; i < 300; ++i) {
        a.left(i) *= 8.0f, a.right(i) *= 8.0f;
        a.left(a.frames() - 1 - i) *= 8.0f, a.right(a.frames() - 1 - i) *= 8.0f;
    }
    assets::limitPeaks(&a, 0.2, true);
    EXPECT_LE(largestPeak(a, true), 0.2);
    const assets::SeamSteps steps = assets::seamSteps(a.samples.data(), a.frames());
    EXPECT_LE(steps.wrap, steps.largestInside);
}

TEST(Mastering, TheChainReachesItsLoudnessUnderItsCeiling) {
    const struct {
        bool loop;
        assets::MasterTarget target;
    } cases[] = {{false, {-16.0, -4.0}}, {true, {-20.0, -8.0}}, {false, {-12.0, -6.0}}};
    for (const auto& c : cases) {
        // Noise with swells and an offset, the kind of sound the builder makes.
        Audio a = noise(assets::secondsToFrames(6.0), 9, 0.05);
        for (std::size_t i = 0; i < a.frames(); ++i) {
            const float swell = static_cast<float>(1.0 + 3.0 * std::pow(std::sin(M_PI * i / 44100.0), 8.0));
            a.left(i) = a.left(i) * swell + 0.02f, a.right(i) = a.right(i) * swell + 0.02f;
        }
        assets::MasterFigures figures;
        std::string error;
        ASSERT_TRUE(assets::master(&a, c.target, c.loop, &figures, &error)) << error;
        assets::LoudnessFigures measured;
        ASSERT_TRUE(assets::measureLoudness(a.samples.data(), a.frames(), &measured, &error)) << error;
        EXPECT_NEAR(measured.integrated, c.target.loudness, 0.1);
        EXPECT_LE(assets::toDecibels(measured.truePeak), c.target.ceiling + 0.1);
        EXPECT_LT(assets::largestMean(a.samples.data(), a.frames()), assets::kMaxMean);
    }
    Audio silence(44100);
    assets::MasterFigures figures;
    std::string error;
    EXPECT_FALSE(assets::master(&silence, {-16.0, -1.0}, false, &figures, &error));
    EXPECT_NE(error.find("silent"), std::string::npos) << error;
}

}  // namespace
