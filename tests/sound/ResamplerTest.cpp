/*
 * Checks the conversion of interleaved stereo floats from one sample rate to another. The output
 * length is tested first on its own, then the sample values at equal rates, on a ramp and on a
 * single frame. These inputs are simple enough for the expected numbers to be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sound/Resampler.h"

namespace {

using sound::resampledLength;
using sound::resampleStereo;

TEST(Resampler, LengthIsTheRoundedDuration) {
    EXPECT_EQ(resampledLength(0, 48000, 44100), 0u);
    // 44100 / 48000 is 0.92 frames, which rounds up, so this one-frame sound does not vanish.
    EXPECT_EQ(resampledLength(1, 48000, 44100), 1u);
    EXPECT_EQ(resampledLength(48000, 48000, 44100), 44100u);
    EXPECT_EQ(resampledLength(22050, 22050, 44100), 44100u);
    EXPECT_EQ(resampledLength(3, 22050, 44100), 6u);
    EXPECT_EQ(resampledLength(1000, 48000, 44100), 919u);  // 918.75
    // Twenty minutes at 8 kHz: no overflow on the way.
    EXPECT_EQ(resampledLength(8000u * 1200u, 8000, 44100), 44100u * 1200u);
}

TEST(Resampler, SameRateChangesNothing) {
    const std::vector<float> in = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    EXPECT_EQ(resampleStereo(in, 44100, 44100), in);
}

// A straight line stays a straight line under linear interpolation, at any ratio, without drift.
TEST(Resampler, KeepsARampOnItsLine) {
    for (int from : {8000, 22050, 32000, 48000}) {
        const size_t frames = static_cast<size_t>(from) / 10;
        std::vector<float> in(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            in[i * 2] = static_cast<float>(i) / static_cast<float>(frames);
            in[i * 2 + 1] = -in[i * 2];
        }
        const std::vector<float> out = resampleStereo(in, from, 44100);
        ASSERT_EQ(out.size(), 4410u * 2) << from;
        // At 8 kHz the last input frame, 799, falls at output frame 799 * 5.5125 = 4404.5; from
        // there on nothing is left to interpolate towards.
        for (size_t j = 0; j < 4400; ++j) {  // the last few hold the final input frame
            const double expected = static_cast<double>(j) * from / 44100.0 / static_cast<double>(frames);
            ASSERT_NEAR(out[j * 2], expected, 1e-5) << from << " frame " << j;
            ASSERT_NEAR(out[j * 2 + 1], -expected, 1e-5) << from << " frame " << j;
        }
    }
}

TEST(Resampler, OneFrameIsHeld) {
    EXPECT_EQ(resampleStereo({0.5f, -0.5f}, 22050, 44100), (std::vector<float>{0.5f, -0.5f, 0.5f, -0.5f}));
}

}  // namespace
