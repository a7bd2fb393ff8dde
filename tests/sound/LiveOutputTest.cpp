/*
 * Plays short MP3s through a SoundSystem in live mode, where an audio thread does the mixing and
 * the test polls for the result. Each test sets the SDL driver variable before init, encodes a
 * sine in memory, loads it as a sound and waits for its channel to stop. One names the dummy
 * driver outright, the other a driver that does not exist.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "mp3encode/Mp3Encoder.h"
#include "sound/SoundSystem.h"
#include "sound/TestSignals.h"
#include "support/EnvironmentVariable.h"

namespace {

using sound::OutputMode;
using sound::SoundSystem;
using testing_support::EnvironmentVariable;

// Waits (up to a generous limit, not a speed goal) for `done`.
template <typename Condition>
bool eventually(Condition done) {
    // Up to 1000 sleeps of 10 ms, so about ten seconds before giving up. The condition runs once
    // more after the loop, so it must stay true once it has been true.
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LiveOutput, DeviceCallbackPlaysSoundsToTheirEnd) {
    EnvironmentVariable driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundSystem> system;
    ASSERT_EQ(SoundSystem::create(&system), sound::Ok);
    ASSERT_EQ(system->init(100), sound::Ok) << system->lastError();
    EXPECT_EQ(system->outputMode(), OutputMode::Live);
    EXPECT_EQ(system->outputDriver(), "dummy");
    // 4410 frames at 44100 Hz last 0.1 s, far inside the limit of eventually.
    const std::vector<uint8_t> mp3 = mp3encode::encodeMp3(sound_testing::sine(4410, 441.0));
    sound::Sound* cue = nullptr;
    ASSERT_EQ(system->createSoundFromMemory("cue", mp3.data(), mp3.size(), &cue), sound::Ok);
    sound::Channel channel;
    ASSERT_EQ(system->playSound(cue, &channel), sound::Ok);
    // The main thread keeps working the channel while the audio thread mixes it away.
    EXPECT_TRUE(eventually([&] {
        float volume = 0.0f;
        // The sound can end between these two calls, so the result of setVolume is not checked.
        if (channel.getVolume(&volume) == sound::Ok) channel.setVolume(volume * 0.99f);
        return !channel.isPlaying();
    }));
    float frame[2];
    EXPECT_EQ(system->renderFrames(1, frame), sound::WrongOutputMode);
    EXPECT_EQ(system->release(), sound::Ok);
    EXPECT_EQ(system->outputDriver(), "");
}

TEST(LiveOutput, NoSoundCardSaysSoOnceAndFallsBackToSilence) {
    EnvironmentVariable driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    std::unique_ptr<SoundSystem> system;
    ASSERT_EQ(SoundSystem::create(&system), sound::Ok);
    const sound::Result result = system->init(100);
    // Taken before the assertion on result: googletest allows one stderr capture at a time, and an
    // early return would leave this one open.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, sound::Ok) << system->lastError();
    EXPECT_EQ(count(said, "no sound card"), 1u) << said;
    EXPECT_EQ(count(said, "\n"), 1u) << said;
    EXPECT_EQ(system->outputDriver(), "dummy");
    // Time still passes: a short cue ends.
    const std::vector<uint8_t> mp3 = mp3encode::encodeMp3(sound_testing::sine(2000, 441.0));
    sound::Sound* cue = nullptr;
    ASSERT_EQ(system->createSoundFromMemory("cue", mp3.data(), mp3.size(), &cue), sound::Ok);
    sound::Channel channel;
    ASSERT_EQ(system->playSound(cue, &channel), sound::Ok);
    EXPECT_TRUE(eventually([&] { return !channel.isPlaying(); }));
    // And the system can be made again afterwards, with the same fallback.
    ASSERT_EQ(system->release(), sound::Ok);
    testing::internal::CaptureStderr();
    ASSERT_EQ(system->init(100), sound::Ok);
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "no sound card"), 1u);
}

}  // namespace
