#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "mp3encode/Mp3Encoder.h"
#include "sound/Mp3Decoder.h"
#include "sound/TestSignals.h"

namespace {

using mp3encode::EncodeOptions;

sound::DecodedAudio decode(const std::vector<std::uint8_t>& mp3) {
    sound::DecodedAudio audio;
    std::string error;
    EXPECT_EQ(sound::decodeMp3(mp3.data(), mp3.size(), &audio, &error), sound::Ok) << error;
    return audio;
}

// One period of a loop: a chord whose partials all complete whole cycles in `frames`, so the signal repeats; their
// phases make it loud at the seam, where a loop encoded from silence goes wrong.
std::vector<float> periodicChord(std::size_t frames) {
    std::vector<float> pcm(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = 0.0;
        for (int k : {40, 67, 101}) v += 0.25 * std::sin(2.0 * M_PI * k * static_cast<double>(i) / frames + 0.7 * k);
        pcm[i * 2] = pcm[i * 2 + 1] = static_cast<float>(v);
    }
    return pcm;
}

// Largest difference from the source over the first and last `span` frames of the decoded loop.
float edgeError(const std::vector<float>& source, const sound::DecodedAudio& decoded, std::size_t span) {
    float worst = 0.0f;
    const std::size_t n = source.size();
    for (std::size_t i = 0; i < span * 2; ++i) {
        worst = std::max(worst, std::fabs(source[i] - decoded.samples[i]));
        worst = std::max(worst, std::fabs(source[n - 1 - i] - decoded.samples[n - 1 - i]));
    }
    return worst;
}

TEST(Mp3Encoder, ALoopDecodesToItsOwnLengthAndItsEdgesMatchTheSource) {
    const std::size_t frames = 44100;
    const std::vector<float> loop = periodicChord(frames);
    const sound::DecodedAudio rolled = decode(mp3encode::encodeLoopMp3(loop));
    const sound::DecodedAudio plain = decode(mp3encode::encodeMp3(loop));
    ASSERT_EQ(rolled.frames(), frames);
    ASSERT_EQ(plain.frames(), frames);
    // Without the rolls the encoder starts from and ends in silence, which smears the loop's edges.
    const float rolledError = edgeError(loop, rolled, 64);
    EXPECT_LT(rolledError, 0.05f);
    EXPECT_LT(rolledError * 2.0f, edgeError(loop, plain, 64));
}

TEST(Mp3Encoder, TheLoopsInfoTagNamesTheRollsAsDelayAndPadding) {
    const std::vector<float> loop = periodicChord(20000);
    int plainDelay = 0, plainPadding = 0, loopDelay = 0, loopPadding = 0;
    ASSERT_TRUE(mp3encode::readGaplessInfo(mp3encode::encodeMp3(loop), &plainDelay, &plainPadding));
    ASSERT_TRUE(mp3encode::readGaplessInfo(mp3encode::encodeLoopMp3(loop), &loopDelay, &loopPadding));
    EXPECT_EQ(loopDelay, plainDelay + static_cast<int>(mp3encode::kLoopRollFrames));
    // The rolled stream is longer, so its padding to a whole frame may differ; the roll is in it all the same.
    EXPECT_GE(loopPadding, static_cast<int>(mp3encode::kLoopRollFrames));
}

TEST(Mp3Encoder, RefusesWhatItCannotEncode) {
    EXPECT_THROW(mp3encode::encodeLoopMp3(periodicChord(mp3encode::kLoopRollFrames)), std::runtime_error);
    EncodeOptions threeChannels;
    threeChannels.channels = 3;
    EXPECT_THROW(mp3encode::encodeMp3(sound_testing::sine(1000, 441.0), threeChannels), std::runtime_error);
    int delay = 0, padding = 0;
    EXPECT_FALSE(mp3encode::readGaplessInfo(mp3encode::encodeMp3(sound_testing::sine(5000, 441.0),
                                                                 EncodeOptions{44100, 2, false, 128, false}),
                                            &delay, &padding));
}

}  // namespace
