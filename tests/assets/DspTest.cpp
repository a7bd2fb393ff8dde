/*
 * Checks the audio helpers on small made-up signals: loop filtering and its seam, the peak of
 * overlapped plays, normalizing and WAV reading. The signals come from a seeded generator or are
 * written by hand, so each run sees the same samples and the expected figures can be worked out on
 * paper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Dsp.h"
#include "VoiceCue.h"
#include "toolkit/SplitMix.h"

namespace {

using assets::Audio;

Audio noise(std::size_t frames, std::uint64_t seed) {
    toolkit::SplitMix random(seed);
    Audio audio(frames);
    for (float& s : audio.samples) s = static_cast<float>(random.signedUnit() * 0.5);
    return audio;
}

// Each channel has its own filter because a Biquad carries state from frame to frame; one shared
// filter would bleed left into right. Both start afresh on every call.
void lowPass(Audio* audio) {
    assets::Biquad l = assets::Biquad::lowPass(300, 0.7), r = assets::Biquad::lowPass(300, 0.7);
    for (std::size_t i = 0; i < audio->frames(); ++i) {
        audio->left(i) = l.process(audio->left(i));
        audio->right(i) = r.process(audio->right(i));
    }
}

TEST(Dsp, ALoopFilteredAroundItselfHasNoJumpAtItsSeam) {
    // Low-passed noise moves in small steps; filtered straight through, its seam is a jump from wherever the
    // filter ended back to where it started from silence.
    Audio straight = noise(20000, 5);
    // Copied before filtering, so both ways work on the same noise and differ only in how the seam
    // is treated.
    Audio around = straight;
    lowPass(&straight);
    assets::processLoop(&around, lowPass);
    const assets::SeamSteps s = assets::seamSteps(straight.samples.data(), straight.frames());
    const assets::SeamSteps a = assets::seamSteps(around.samples.data(), around.frames());
    EXPECT_GT(s.wrap, s.largestInside);
    EXPECT_LE(a.wrap, a.largestInside);
}

TEST(Dsp, SeamStepsSeeTheWrapAndTheLargestStepOfEitherChannel) {
    // Four frames, left and right in turn: left is 0, 0.2, 0.3, 0.25 and right is 0.1, 0.1, 0.9,
    // 0.5. Left wraps by 0.25 and steps by at most 0.2, so the right channel decides both figures.
    const float stereo[] = {0.0f, 0.1f, 0.2f, 0.1f, 0.3f, 0.9f, 0.25f, 0.5f};
    const assets::SeamSteps steps = assets::seamSteps(stereo, 4);
    EXPECT_FLOAT_EQ(static_cast<float>(steps.wrap), 0.4f);           // right channel: 0.5 back to 0.1
    EXPECT_FLOAT_EQ(static_cast<float>(steps.largestInside), 0.8f);  // right channel: 0.1 to 0.9
}

TEST(Dsp, OverlappedPlaysAddUpWhereTheyMeet) {
    Audio click(100);
    click.left(10) = 0.3f;
    click.right(50) = -0.2f;
    // The peak is the largest absolute sample of either channel: 0.3 on the left beats 0.2 on the
    // right. Two plays at time 0 double it to 0.6.
    EXPECT_FLOAT_EQ(static_cast<float>(assets::overlappedPeak(click, {0.0})), 0.3f);
    EXPECT_FLOAT_EQ(static_cast<float>(assets::overlappedPeak(click, {0.0, 0.0})), 0.6f);
    // 40 frames later the second play's left click lands 40 frames after the first's: apart, not summed.
    EXPECT_FLOAT_EQ(static_cast<float>(assets::overlappedPeak(click, {0.0, 40.0 / assets::kSampleRate})), 0.3f);
}

TEST(Dsp, NormalizeSetsThePeak) {
    Audio a = noise(1000, 9);
    assets::normalize(&a, 0.25);
    EXPECT_NEAR(assets::peakOf(a), 0.25, 1e-6);
}

// Writes the 44 header bytes alone, low byte first; the caller appends the samples that dataBytes
// announces. Mono 16-bit at 44100 gives 88200 bytes a second and 2 bytes a frame.
std::vector<std::uint8_t> wavHeader(int format, int channels, int rate, int bits, std::size_t dataBytes) {
    std::vector<std::uint8_t> b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8)); };
    auto tag = [&](const char* text) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(text[i])); };
    tag("RIFF");
    u32(static_cast<std::uint32_t>(36 + dataBytes));
    tag("WAVE"), tag("fmt ");
    u32(16), u16(static_cast<std::uint16_t>(format)), u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    u16(static_cast<std::uint16_t>(channels * bits / 8)), u16(static_cast<std::uint16_t>(bits));
    tag("data");
    u32(static_cast<std::uint32_t>(dataBytes));
    return b;
}

TEST(Dsp, WavFilesReadAsStereoAndOthersAreRefused) {
    std::vector<std::uint8_t> mono = wavHeader(1, 1, 44100, 16, 4);
    // Little-endian 16-bit samples: 0x4000 is 16384, and 16384 / 32768 = 0.5; 0xC000 is -16384, so
    // -0.5.
    mono.insert(mono.end(), {0x00, 0x40, 0x00, 0xC0});  // +0.5, -0.5
    Audio audio;
    std::string error;
    ASSERT_TRUE(assets::readWav(mono, &audio, &error)) << error;
    ASSERT_EQ(audio.frames(), 2u);
    EXPECT_FLOAT_EQ(audio.left(0), 0.5f);
    EXPECT_FLOAT_EQ(audio.right(0), 0.5f);  // mono goes to both sides
    EXPECT_FLOAT_EQ(audio.right(1), -0.5f);

    std::vector<std::uint8_t> otherRate = wavHeader(1, 1, 22050, 16, 4);
    // The four announced bytes are really there, which leaves the rate as the one reason to
    // refuse.
    otherRate.resize(otherRate.size() + 4);
    EXPECT_FALSE(assets::readWav(otherRate, &audio, &error));
    EXPECT_FALSE(assets::readWav({'n', 'o', 'p', 'e'}, &audio, &error));
    std::vector<std::uint8_t> noData = wavHeader(1, 1, 44100, 16, 0);
    noData.resize(noData.size() - 8);  // the data chunk's header cut off
    EXPECT_FALSE(assets::readWav(noData, &audio, &error));
}

}  // namespace
