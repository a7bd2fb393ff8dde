/*
 * Runs the sound system in offline mode, where the tests pull the mixed output themselves with
 * renderFrames and so decide how far a play has advanced. Tones are encoded to MP3 files in a
 * scratch directory, loaded with createSound, started with playSound and then compared with the
 * loaded samples. Much of the rest concerns lifetimes: a Channel must stop working once its play
 * has ended or the system was released, even when its index is in use again. The order create,
 * init, load, play, render is needed, and calls made too early must fail with an error code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mp3encode/Mp3Encoder.h"
#include "sound/AudioFormat.h"
#include "sound/NotMp3.h"
#include "sound/SoundSystem.h"
#include "sound/TestSignals.h"
#include "support/ScratchDirectory.h"

namespace {

using sound::Channel;
using sound::OutputMode;
using sound::Sound;
using sound::SoundSystem;
using mp3encode::EncodeOptions;
using mp3encode::encodeMp3;
using sound_testing::sine;
using testing_support::ScratchDirectory;

// EXPECT is used because ASSERT contains a bare return, which does not compile in a function that
// returns a value.
std::unique_ptr<SoundSystem> makeSystem(int channels = 100) {
    std::unique_ptr<SoundSystem> system;
    EXPECT_EQ(SoundSystem::create(&system), sound::Ok);
    EXPECT_EQ(system->init(channels, OutputMode::Offline), sound::Ok);
    return system;
}

std::vector<float> render(SoundSystem& system, size_t frames) {
    // Two floats per frame, left then right. The 123.0 filler is far outside the range of a tone,
    // so a sample that renderFrames left unwritten would fail the comparisons below.
    std::vector<float> out(frames * 2, 123.0f);
    EXPECT_EQ(system.renderFrames(frames, out.data()), sound::Ok);
    return out;
}

// Each test gets its own directory and its own system of 100 channels. Members are destroyed in
// reverse order, so the system goes before the directory its files came from.
struct OfflineSystem : ::testing::Test {
    ScratchDirectory files;
    std::unique_ptr<SoundSystem> system = makeSystem();

    Sound* load(const std::string& name, const std::vector<uint8_t>& mp3) {
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(files.write(name, mp3).c_str(), &sound), sound::Ok) << system->lastError();
        return sound;
    }
    // A one-second 441 Hz tone: exactly 441 periods, so it loops without a step at the seam.
    Sound* loadTone(const std::string& name = "tone.mp3") { return load(name, encodeMp3(sine(44100, 441.0))); }
    // Hands back the handle by value; a test may drop it, and the play goes on without it.
    Channel play(Sound* sound) {
        Channel channel;
        EXPECT_EQ(system->playSound(sound, &channel), sound::Ok) << system->lastError();
        return channel;
    }
};

// 33333 is not a multiple of the 1152 frames in an MP3 frame, so the count comes out right only if
// the encoder's padding is trimmed.
TEST_F(OfflineSystem, LoadsAFileItEncodedAndGetsEverySampleBack) {
    Sound* sound = load("count.mp3", encodeMp3(sine(33333, 441.0)));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->frames(), 33333u);
    EXPECT_EQ(sound->name(), files.file("count.mp3"));
    EXPECT_EQ(sound->loopCount(), 0);
}

// The decoded tone loops with neither a gap nor a jump: the output frame after the sound's last frame is its
// first, and every stretch of output around the seam is as loud as the tone.
TEST_F(OfflineSystem, LoopedSoundPlaysAcrossItsEndWithoutAGap) {
    Sound* tone = loadTone();
    ASSERT_NE(tone, nullptr);
    ASSERT_EQ(tone->setLoopCount(-1), sound::Ok);
    const Channel channel = play(tone);
    std::vector<float> heard;
    for (int64_t f = 0; f < 150; ++f) {  // two and a half passes at 60 fps
        // At 60 fps each share is 735 frames, and 150 of them make 110250, which is 2.5 times the
        // tone's 44100.
        const std::vector<float> part = render(*system, static_cast<size_t>(sound::audioFramesOf(f, 60)));
        heard.insert(heard.end(), part.begin(), part.end());
    }
    ASSERT_EQ(heard.size(), 110250u * 2);
    const size_t n = tone->frames();
    // Exact equality holds because a single play at volume 1 passes through the mixer unchanged.
    // Output frame 44100 must equal sample frame 0.
    for (size_t i = 0; i < heard.size() / 2; ++i) ASSERT_EQ(heard[i * 2], tone->samples()[(i % n) * 2]) << i;
    for (size_t seam : {n, 2 * n}) {
        // Even a full-scale 441 Hz sine moves by at most 2 * pi * 441 / 44100 = 0.063 per frame,
        // so 0.1 allows for coding error but not for a jump.
        EXPECT_LT(std::abs(heard[seam * 2] - heard[(seam - 1) * 2]), 0.1f);
        // The tone's period is 100 frames and its magnitude peaks every 50, so a stretch of 64
        // frames holds a peak wherever it starts.
        for (size_t start = seam - 640; start < seam + 640; start += 64) {
            float loudest = 0.0f;
            for (size_t i = start; i < start + 64; ++i) loudest = std::max(loudest, std::abs(heard[i * 2]));
            EXPECT_GT(loudest, 0.25f) << "quiet stretch at frame " << start;
        }
    }
    EXPECT_TRUE(channel.isPlaying());
}

TEST_F(OfflineSystem, BadFilesFailWithTheirNameAndLeaveTheSystemUsable) {
    const std::vector<uint8_t> good = encodeMp3(sine(50000, 441.0));
    const struct {
        std::string path;
        sound::Result result;
    } cases[] = {
        {files.file("missing.mp3"), sound::FileUnreadable},
        {files.write("empty.mp3", {}), sound::FileUnreadable},
        {files.write("text.mp3", sound_testing::textBytes()), sound::BadFormat},
        {files.write("picture.mp3", sound_testing::pngBytes()), sound::BadFormat},
        {files.write("truncated.mp3", sound_testing::cut(good, 0.5)), sound::BadFormat},
        {files.file(""), sound::FileUnreadable},  // the folder itself
    };
    for (const auto& c : cases) {
        // Starts as a non-null dummy, never dereferenced, so the null check below proves that a
        // failed createSound clears the result.
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(system->createSound(c.path.c_str(), &sound), c.result) << c.path;
        EXPECT_EQ(sound, nullptr);
        EXPECT_NE(system->lastError().find("\"" + c.path + "\""), std::string::npos) << system->lastError();
    }
    Sound* sound = load("good.mp3", good);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(play(sound).isPlaying());
}

TEST_F(OfflineSystem, AShownNameStandsForThePathInMessagesAndAsTheSoundsName) {
    Sound* sound = nullptr;
    // The file is still opened by its real path; the third argument replaces that path in the
    // message and in name().
    EXPECT_EQ(system->createSound(files.file("missing.mp3").c_str(), &sound, "prod/Data/missing.mp3"),
              sound::FileUnreadable);
    EXPECT_EQ(system->lastError(), "cannot load \"prod/Data/missing.mp3\": No such file or directory");
    const std::string path = files.write("tone.mp3", encodeMp3(sine(4410, 441.0)));
    ASSERT_EQ(system->createSound(path.c_str(), &sound, "prod/Data/tone.mp3"), sound::Ok);
    EXPECT_EQ(sound->name(), "prod/Data/tone.mp3");
}

TEST_F(OfflineSystem, PlayingAgainStartsAnotherChannelAndTheFirstGoesOn) {
    Sound* tone = loadTone();
    tone->setLoopCount(-1);
    Channel first = play(tone);
    // Moves the first play to frame 1000 before the second one starts at frame 0, so the two can
    // be told apart by what is heard.
    render(*system, 1000);
    Channel second = play(tone);
    EXPECT_NE(first.id().index, second.id().index);
    EXPECT_TRUE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
    EXPECT_EQ(system->playingChannels(), 2);
    // Volume belongs to the channel, not to the sound: muting the second play must leave the first
    // at 1.
    ASSERT_EQ(second.setVolume(0.0f), sound::Ok);
    float volume = 0.0f;
    ASSERT_EQ(first.getVolume(&volume), sound::Ok);
    EXPECT_EQ(volume, 1.0f);
    // Only the first play is heard now, 1000 frames into the tone.
    const std::vector<float> heard = render(*system, 10);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(heard[i * 2], tone->samples()[(1000 + i) * 2]);
}

TEST_F(OfflineSystem, HandleOfAnEndedSoundFailsAndTouchesNothing) {
    Sound* shortTone = load("short.mp3", encodeMp3(sine(1000, 441.0)));
    Sound* tone = loadTone();
    ASSERT_NE(shortTone, nullptr);
    ASSERT_NE(tone, nullptr);
    tone->setLoopCount(-1);
    Channel ended = play(shortTone);
    // Stops one frame short of the end, where the handle must still work. The single frame
    // rendered next finishes the sound and frees its channel.
    render(*system, 999);
    EXPECT_EQ(ended.setVolume(0.7f), sound::Ok);
    render(*system, 1);
    float volume = -1.0f;
    EXPECT_EQ(ended.getVolume(&volume), sound::InvalidHandle);
    // A failed getVolume leaves the caller's variable as it was.
    EXPECT_EQ(volume, -1.0f);
    EXPECT_EQ(ended.setVolume(0.0f), sound::InvalidHandle);
    EXPECT_NE(system->lastError().find("ended"), std::string::npos);
    // The freed channel goes to the next play, which the stale handle must not reach.
    Channel next = play(tone);
    // Both handles now have the same index, so the index alone cannot decide whether a handle is
    // still valid.
    ASSERT_EQ(next.id().index, ended.id().index);
    EXPECT_EQ(ended.setVolume(0.0f), sound::InvalidHandle);
    ASSERT_EQ(next.getVolume(&volume), sound::Ok);
    EXPECT_EQ(volume, 1.0f);
}

TEST_F(OfflineSystem, HundredAndFirstPlayFails) {
    Sound* tone = loadTone();
    tone->setLoopCount(-1);
    // The loops never end, so no channel becomes free. The next play must fail rather than take
    // over one of these 100.
    for (int i = 0; i < 100; ++i) play(tone);
    Channel extra;
    EXPECT_EQ(system->playSound(tone, &extra), sound::NoFreeChannel);
    EXPECT_FALSE(extra.isPlaying());
    EXPECT_NE(system->lastError().find("100 channels"), std::string::npos) << system->lastError();
    EXPECT_EQ(system->playingChannels(), 100);
}

// The closing fade: read the volume, take 0.1 off, floor at 0, set it, once a frame.
TEST_F(OfflineSystem, FadeByReadingAndSettingTheVolumeReachesSilence) {
    Sound* tone = loadTone();
    tone->setLoopCount(-1);
    Channel background = play(tone);
    ASSERT_EQ(background.setVolume(0.5f), sound::Ok);
    // Five steps bring 0.5 down to about 0, perhaps with a rounding remainder; the sixth, with the
    // floor, makes it exactly 0.
    for (int frame = 0; frame < 6; ++frame) {
        float v = 0.0f;
        ASSERT_EQ(background.getVolume(&v), sound::Ok);
        v = std::max(v - 0.1f, 0.0f);
        ASSERT_EQ(background.setVolume(v), sound::Ok);
        render(*system, 735);
    }
    float v = 1.0f;
    ASSERT_EQ(background.getVolume(&v), sound::Ok);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(render(*system, 100), std::vector<float>(200, 0.0f));
    // Silence is not an end: a looping play at volume 0 keeps its channel.
    EXPECT_TRUE(background.isPlaying());
}

TEST_F(OfflineSystem, LoopCountIsTakenWhenPlayStarts) {
    Sound* shortTone = load("short.mp3", encodeMp3(sine(1000, 441.0)));
    Channel once = play(shortTone);
    // The first play began with loop count 0 and keeps it, so it ends after 1000 of the 5000
    // frames rendered below. The second one loops.
    ASSERT_EQ(shortTone->setLoopCount(-1), sound::Ok);
    Channel forever = play(shortTone);
    render(*system, 5000);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(forever.isPlaying());
    EXPECT_EQ(shortTone->setLoopCount(-2), sound::InvalidArgument);
    EXPECT_EQ(shortTone->loopCount(), -1);
}

// Capture asks for each video frame's share; the shares add up to the exact duration with no drift.
TEST(AudioFrames, VideoFrameSharesAddUpWithoutDrift) {
    for (int fps : {24, 25, 30, 50, 60, 144}) {
        int64_t total = 0;
        for (int64_t f = 0; f < int64_t{fps} * 600; ++f) {
            const int64_t share = sound::audioFramesOf(f, fps);
            // 44100 / 24 is 1837.5, so a share there is 1837 or 1838 frames, while at 60 fps it is
            // 735 each time.
            ASSERT_TRUE(share == 44100 / fps || share == 44100 / fps + 1) << fps << " " << f;
            // firstAudioFrame must equal the sum of the shares before it, or the audio would slide
            // against the video.
            ASSERT_EQ(sound::firstAudioFrame(f, fps), total);
            total += share;
        }
        EXPECT_EQ(total, 44100 * 600) << fps;
    }
    EXPECT_EQ(sound::audioFramesOf(0, 60), 735);
}

TEST_F(OfflineSystem, RenderingInVideoFrameSharesEqualsRenderingAtOnce) {
    Sound* tone = loadTone();
    tone->setLoopCount(-1);
    // A second system is needed because both renderings must start from frame 0 of the same tone.
    std::unique_ptr<SoundSystem> other = makeSystem();
    Sound* sameTone = nullptr;
    ASSERT_EQ(other->createSound(files.file("tone.mp3").c_str(), &sameTone), sound::Ok);
    sameTone->setLoopCount(-1);
    play(tone);
    ASSERT_EQ(other->playSound(sameTone, nullptr), sound::Ok);
    std::vector<float> chunked;
    // 100 frames at 24 fps are 183750 audio frames, a little over four passes, so the uneven
    // chunks also run across the loop seam.
    for (int64_t f = 0; f < 100; ++f) {
        const std::vector<float> part = render(*system, static_cast<size_t>(sound::audioFramesOf(f, 24)));
        chunked.insert(chunked.end(), part.begin(), part.end());
    }
    const std::vector<float> whole = render(*other, static_cast<size_t>(sound::firstAudioFrame(100, 24)));
    EXPECT_EQ(chunked, whole);
}

TEST_F(OfflineSystem, RenderingNothingIsFine) {
    // A null buffer is accepted only with a count of zero, as nothing is written then.
    EXPECT_EQ(system->renderFrames(0, nullptr), sound::Ok);
    EXPECT_EQ(system->renderFrames(10, nullptr), sound::InvalidArgument);
}

TEST_F(OfflineSystem, ReleaseStopsEverythingAndOldHandlesFail) {
    Sound* tone = loadTone();
    tone->setLoopCount(-1);
    Channel channel = play(tone);
    ASSERT_EQ(system->release(), sound::Ok);
    EXPECT_FALSE(channel.isPlaying());
    float volume = 0.0f;
    EXPECT_EQ(channel.getVolume(&volume), sound::InvalidHandle);
    EXPECT_EQ(channel.setVolume(1.0f), sound::InvalidHandle);
    // The Sound object outlives release, so an old pointer can still be asked; it refuses changes
    // and reports itself as released.
    EXPECT_EQ(tone->setLoopCount(0), sound::InvalidHandle);
    EXPECT_TRUE(tone->isReleased());
    // The state of the system is judged before the sound. After the new init below, the same call
    // fails with InvalidHandle instead.
    EXPECT_EQ(system->playSound(tone, nullptr), sound::NotInitialized);
    EXPECT_EQ(system->renderFrames(1, &volume), sound::NotInitialized);
    EXPECT_EQ(system->release(), sound::Ok);
    // A new init starts afresh; nothing from before comes back.
    ASSERT_EQ(system->init(4, OutputMode::Offline), sound::Ok);
    EXPECT_EQ(system->playSound(tone, nullptr), sound::InvalidHandle);
    Channel fresh = play(loadTone("again.mp3"));
    // The new play gets the old index, so whatever tells plays apart must not start over with
    // init, or the old handle would reach this one.
    EXPECT_EQ(fresh.id().index, channel.id().index);
    EXPECT_EQ(channel.setVolume(0.0f), sound::InvalidHandle);
}

TEST_F(OfflineSystem, RefusesForeignAndMissingSounds) {
    std::unique_ptr<SoundSystem> other = makeSystem();
    Sound* foreign = nullptr;
    ASSERT_EQ(other->createSound(files.write("foreign.mp3", encodeMp3(sine(1000, 441.0))).c_str(), &foreign),
              sound::Ok);
    Channel channel;
    // The sound is valid, but only in the system that loaded it.
    EXPECT_EQ(system->playSound(foreign, &channel), sound::InvalidHandle);
    EXPECT_EQ(system->playSound(nullptr, &channel), sound::InvalidHandle);
    EXPECT_FALSE(channel.isPlaying());
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, &sound), sound::InvalidArgument);
}

TEST(Channel, DefaultHandleNamesNothing) {
    Channel channel;
    float volume = 0.5f;
    EXPECT_EQ(channel.setVolume(1.0f), sound::InvalidHandle);
    EXPECT_EQ(channel.getVolume(&volume), sound::InvalidHandle);
    // The null pointer is reported first, although this handle would fail too.
    EXPECT_EQ(channel.getVolume(nullptr), sound::InvalidArgument);
    EXPECT_FALSE(channel.isPlaying());
}

TEST(SoundSystemLifecycle, CallsBeforeInitAndBadInitsFail) {
    std::unique_ptr<SoundSystem> system;
    ASSERT_EQ(SoundSystem::create(&system), sound::Ok);
    EXPECT_EQ(SoundSystem::create(nullptr), sound::InvalidArgument);
    Sound* sound = nullptr;
    // NotInitialized comes before any look at the arguments: neither the missing file here nor the
    // null sound below changes the answer.
    EXPECT_EQ(system->createSound("/nonexistent.mp3", &sound), sound::NotInitialized);
    EXPECT_EQ(system->playSound(nullptr, nullptr), sound::NotInitialized);
    float frame[2];
    EXPECT_EQ(system->renderFrames(1, frame), sound::NotInitialized);
    EXPECT_EQ(system->init(0, OutputMode::Offline), sound::InvalidArgument);
    EXPECT_EQ(system->init(sound::MaxChannels + 1, OutputMode::Offline), sound::InvalidArgument);
    // A refused init leaves the system untouched, so the valid call that follows succeeds instead
    // of returning AlreadyInitialized.
    EXPECT_FALSE(system->isInitialized());
    ASSERT_EQ(system->init(100, OutputMode::Offline), sound::Ok);
    EXPECT_EQ(system->init(100, OutputMode::Offline), sound::AlreadyInitialized);
    EXPECT_TRUE(system->isInitialized());
}

// The player's start-up failure path needs creation and init to fail on demand; each injected failure fires once.
TEST(SoundSystemLifecycle, InjectedFailuresFireOnce) {
    std::unique_ptr<SoundSystem> system;
    // Static, because the failure has to be set before a system exists. Ok in a field means that
    // step is not made to fail, and other codes come back unchanged.
    SoundSystem::injectFailures({.create = 23, .init = sound::Ok});
    EXPECT_EQ(SoundSystem::create(&system), 23);
    EXPECT_EQ(system, nullptr);
    ASSERT_EQ(SoundSystem::create(&system), sound::Ok);
    SoundSystem::injectFailures({.create = sound::Ok, .init = 37});
    EXPECT_EQ(system->init(100, OutputMode::Offline), 37);
    EXPECT_FALSE(system->isInitialized());
    EXPECT_EQ(system->init(100, OutputMode::Offline), sound::Ok);
}

}  // namespace
