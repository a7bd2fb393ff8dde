#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mp3encode/Mp3Encoder.h"
#include "sound/AudioFormat.h"
#include "sound/Mp3Decoder.h"
#include "sound/NotMp3.h"
#include "sound/TestSignals.h"

namespace {

using sound::DecodedAudio;
using sound::decodeMp3;
using mp3encode::EncodeOptions;
using mp3encode::encodeMp3;
using sound_testing::sine;
using sound_testing::sweep;
using sound_testing::cut;
using sound_testing::pngBytes;
using sound_testing::textBytes;
using sound_testing::withAnnouncedFrames;
using sound_testing::withDamagedFrames;

DecodedAudio decodeOk(const std::vector<uint8_t>& mp3) {
    DecodedAudio audio;
    std::string error;
    EXPECT_EQ(decodeMp3(mp3.data(), mp3.size(), &audio, &error), sound::Ok) << error;
    return audio;
}

// Largest difference between the decoded left channel and the original, away from the first and last 2000
// frames where a lossy coder may smear. Small only if the decoder removed exactly the encoder's delay.
float worstLeftError(const DecodedAudio& audio, const std::vector<float>& original, int channels) {
    float worst = 0.0f;
    const size_t frames = original.size() / static_cast<size_t>(channels);
    for (size_t i = 2000; i + 2000 < frames; ++i)
        worst = std::max(worst, std::abs(audio.samples[i * 2] - original[i * static_cast<size_t>(channels)]));
    return worst;
}

struct RoundTrip {
    size_t frames;
    bool vbr;
    int channels;
};

std::string nameOf(const RoundTrip& c) {
    return std::to_string(c.frames) + (c.vbr ? "Vbr" : "Cbr") + (c.channels == 1 ? "Mono" : "Stereo");
}
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << nameOf(c); }

class GaplessRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GaplessRoundTrip, GivesBackExactlyTheEncodedFrames) {
    const RoundTrip c = GetParam();
    const std::vector<float> pcm = sine(c.frames, 441.0, 44100, c.channels);
    const DecodedAudio audio = decodeOk(encodeMp3(pcm, EncodeOptions{44100, c.channels, c.vbr}));
    EXPECT_EQ(audio.frames(), c.frames);
    EXPECT_EQ(audio.sourceRate, 44100);
    if (c.frames > 8000) {
        EXPECT_LT(worstLeftError(audio, pcm, c.channels), 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, GaplessRoundTrip,
                         ::testing::Values(RoundTrip{1, true, 2}, RoundTrip{1151, false, 2},
                                           RoundTrip{1152, true, 2}, RoundTrip{30001, true, 2},
                                           RoundTrip{30001, false, 2}, RoundTrip{44100, true, 1},
                                           RoundTrip{100000, false, 1}),
                         [](const auto& info) { return nameOf(info.param); });

// The decoder cuts exactly the encoder's delay: the decoded sweep matches the original best at lag 0, not a
// few frames (or a whole MP3 frame) early or late.
TEST(Mp3Decoder, DecodedSignalLinesUpWithTheOriginal) {
    const std::vector<float> pcm = sweep(40000, 200.0, 4000.0);
    for (bool vbr : {true, false}) {
        const DecodedAudio audio = decodeOk(encodeMp3(pcm, EncodeOptions{44100, 1, vbr}));
        ASSERT_EQ(audio.frames(), pcm.size());
        int bestLag = 0;
        double bestError = 1e30;
        for (int lag = -1200; lag <= 1200; ++lag) {
            double error = 0.0;
            for (size_t i = 18000; i < 22000; ++i) {
                const double d = audio.samples[(i + static_cast<size_t>(lag)) * 2] - pcm[i];
                error += d * d;
            }
            if (error < bestError) bestError = error, bestLag = lag;
        }
        EXPECT_EQ(bestLag, 0) << (vbr ? "VBR" : "CBR");
    }
}

TEST(Mp3Decoder, MonoBecomesTheSameSignalOnBothSides) {
    const DecodedAudio audio = decodeOk(encodeMp3(sine(20000, 441.0, 44100, 1), EncodeOptions{44100, 1}));
    ASSERT_EQ(audio.frames(), 20000u);
    for (size_t i = 0; i < audio.frames(); ++i) ASSERT_EQ(audio.samples[i * 2], audio.samples[i * 2 + 1]) << i;
}

TEST(Mp3Decoder, StereoKeepsItsChannelsApart) {
    const std::vector<float> pcm = sine(20000, 441.0);
    const DecodedAudio audio = decodeOk(encodeMp3(pcm));
    // The right channel is a cosine: where the sine crosses zero the cosine is at its peak.
    EXPECT_NEAR(audio.samples[10000 * 2 + 1], pcm[10000 * 2 + 1], 0.05f);
    EXPECT_NEAR(audio.samples[10000 * 2], pcm[10000 * 2], 0.05f);
}

// Other rates come out at 44.1 kHz with the same duration and pitch.
class OtherRate : public ::testing::TestWithParam<int> {};

TEST_P(OtherRate, IsConvertedTo44100) {
    const int rate = GetParam();
    const size_t frames = static_cast<size_t>(rate);  // one second
    const DecodedAudio audio = decodeOk(encodeMp3(sine(frames, 441.0, rate, 2), EncodeOptions{rate, 2}));
    EXPECT_EQ(audio.sourceRate, rate);
    EXPECT_EQ(audio.frames(), 44100u);
    // Half a second in, the decoded signal is the same 441 Hz sine sampled at 44.1 kHz.
    const std::vector<float> expected = sine(44100, 441.0);
    float worst = 0.0f;
    for (size_t i = 10000; i < 34000; ++i) worst = std::max(worst, std::abs(audio.samples[i * 2] - expected[i * 2]));
    EXPECT_LT(worst, 0.06f);
}

INSTANTIATE_TEST_SUITE_P(Rates, OtherRate, ::testing::Values(22050, 32000, 48000),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

TEST(Mp3Decoder, AcceptsATrailingId3v1Tag) {
    std::vector<uint8_t> mp3 = encodeMp3(sine(10000, 441.0));
    std::vector<uint8_t> tag(128, 0);
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    mp3.insert(mp3.end(), tag.begin(), tag.end());
    EXPECT_EQ(decodeOk(mp3).frames(), 10000u);
}

struct BadInput {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // a word the message must hold
};

TEST(Mp3Decoder, RefusesWhatIsNotACompleteMp3) {
    const std::vector<uint8_t> tagged = encodeMp3(sine(100000, 441.0));
    const std::vector<uint8_t> untagged = encodeMp3(sine(100000, 441.0), EncodeOptions{44100, 2, false, 128, false});
    const std::vector<uint8_t> id3Only = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<BadInput> cases = {
        {"empty", {}, "empty"},
        {"text", textBytes(), "MPEG"},
        {"png", pngBytes(), "MPEG"},
        {"id3 header only", id3Only, "MPEG"},
        {"tag frame only", cut(tagged, 0.01), "MPEG"},
        {"tagged, cut at 60%", cut(tagged, 0.6), "truncated"},
        {"tagged, cut at 90%", cut(tagged, 0.9), "truncated"},
        {"untagged, cut inside a frame", cut(untagged, 0.6), "truncated"},
        // Every byte there, two frames unreadable: damage, not a cut.
        {"tagged, two frames damaged", withDamagedFrames(tagged, 40, 41), "damaged: all its bytes are there"},
    };
    for (const BadInput& c : cases) {
        DecodedAudio audio;
        audio.samples = {1.0f, 2.0f};
        std::string error;
        EXPECT_EQ(decodeMp3(c.bytes.data(), c.bytes.size(), &audio, &error), sound::BadFormat) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(audio.samples.empty()) << c.name;
    }
}

// A few bytes at a low bit rate can stand for hours of sound, and hours of decoded floats for gigabytes: a sound
// longer than we accept is refused, from its tag before it is decoded when it has one.
TEST(Mp3Decoder, ASoundLongerThanTheLimitIsRefused) {
    const size_t sixMinutes = 8000 * 60 * 6;
    const std::vector<float> quiet = sine(sixMinutes, 100.0, 8000, 1, 0.01f);
    const std::string limit = "the sound is longer than " + std::to_string(sound::MaxSoundMinutes) + " minutes";
    const std::vector<uint8_t> shortTagged = encodeMp3(sine(20000, 441.0));
    const std::vector<BadInput> cases = {
        // (The info tag needs a frame larger than 8 kbit/s gives at 8 kHz.)
        {"tagged, 32 kbit/s", encodeMp3(quiet, EncodeOptions{8000, 1, false, 32, true}), "its header announces 6.0"},
        {"untagged, 8 kbit/s", encodeMp3(quiet, EncodeOptions{8000, 1, false, 8, false}), ""},
        // Short, but its tag announces 20 hours: refused at once, not decoded and then found truncated.
        {"tag announcing hours", withAnnouncedFrames(shortTagged, 20u * 3600u * 44100u / 1152u),
         "its header announces 1200.0 minutes"},
    };
    for (const BadInput& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        DecodedAudio audio;
        std::string error;
        EXPECT_EQ(decodeMp3(c.bytes.data(), c.bytes.size(), &audio, &error), sound::BadFormat) << c.name;
        EXPECT_EQ(error.rfind(limit, 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(audio.samples.empty()) << c.name;
    }
    // Just under the limit is a sound.
    const std::vector<float> nearly = sine(8000 * 60 * sound::MaxSoundMinutes - 8000, 100.0, 8000, 1, 0.01f);
    EXPECT_EQ(decodeOk(encodeMp3(nearly, EncodeOptions{8000, 1, false, 32, true})).sourceRate, 8000);
}

TEST(Mp3Decoder, NullResultIsRefused) {
    const uint8_t byte = 0;
    EXPECT_EQ(decodeMp3(&byte, 1, nullptr, nullptr), sound::InvalidArgument);
    DecodedAudio audio;
    EXPECT_EQ(decodeMp3(nullptr, 10, &audio, nullptr), sound::InvalidArgument);
}

}  // namespace
