/*
 * Drives a Mixer by hand, with no audio device: time passes only when a test asks for frames, so
 * the expected samples can be worked out exactly. Tests build interleaved stereo samples, start
 * them with play, pull frames with mix and compare what comes out. The ids that play hands back
 * are then used to check when a channel ends, and that an id from an earlier play is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sound/Mixer.h"

namespace {

using sound::ChannelId;
using sound::Mixer;

// Stereo frames whose left sample is 0.001 * (index + 1) and right sample its negative: every frame is told
// apart, so a skipped, repeated or silent frame shows.
std::vector<float> ramp(size_t frames) {
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The longest ramp used here has 100 frames and peaks at 0.1, so clamping to full scale
        // never alters it.
        s[i * 2] = 0.001f * static_cast<float>(i + 1);
        s[i * 2 + 1] = -s[i * 2];
    }
    return s;
}

std::vector<float> mix(Mixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2, 123.0f);  // garbage the mixer must overwrite
    mixer.mix(out.data(), frames);
    return out;
}

ChannelId play(Mixer& mixer, const std::vector<float>& samples, int loopCount) {
    ChannelId id;
    // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and this
    // function returns an id.
    EXPECT_EQ(mixer.play(samples.data(), samples.size() / 2, loopCount, &id), sound::Ok);
    return id;
}

TEST(Mixer, SilenceWithNothingPlaying) {
    Mixer mixer(4);
    EXPECT_EQ(mix(mixer, 64), std::vector<float>(128, 0.0f));
}

TEST(Mixer, EndlessLoopGoesFromLastFrameStraightToFirst) {
    Mixer mixer(4);
    const std::vector<float> sound = ramp(100);
    const ChannelId id = play(mixer, sound, -1);
    // Odd chunk sizes, so the seam falls inside a chunk and at a chunk border.
    std::vector<float> heard;
    // 37 + 63 ends exactly on frame 100, the first seam. After the single frame, the 199 cover
    // frames 101 to 299 and cross the seam at 200 inside the chunk; the last 100 start on the seam
    // at 300.
    for (size_t chunk : {37u, 63u, 1u, 199u, 100u}) {
        const std::vector<float> part = mix(mixer, chunk);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    ASSERT_EQ(heard.size(), 400u * 2);
    for (size_t i = 0; i < 400; ++i) {
        ASSERT_EQ(heard[i * 2], sound[(i % 100) * 2]) << i;
        ASSERT_EQ(heard[i * 2 + 1], sound[(i % 100) * 2 + 1]) << i;
    }
    EXPECT_TRUE(mixer.isPlaying(id));
}

TEST(Mixer, LoopCountNPlaysNPlusOneTimes) {
    Mixer mixer(1);
    const std::vector<float> sound = ramp(10);
    // Two repeats after the first pass give 3 * 10 = 30 frames of sound, so the last 10 of the 40
    // mixed must be silent.
    const ChannelId id = play(mixer, sound, 2);
    const std::vector<float> heard = mix(mixer, 40);
    for (size_t i = 0; i < 30; ++i) ASSERT_EQ(heard[i * 2], sound[(i % 10) * 2]) << i;
    for (size_t i = 30; i < 40; ++i) ASSERT_EQ(heard[i * 2], 0.0f) << i;
    EXPECT_FALSE(mixer.isPlaying(id));
}

TEST(Mixer, OneShotFreesItsChannelAtItsLastFrame) {
    Mixer mixer(1);
    const std::vector<float> sound = ramp(50);
    const ChannelId id = play(mixer, sound, 0);
    std::vector<float> heard = mix(mixer, 49);
    EXPECT_TRUE(mixer.isPlaying(id));
    // The 50th frame is still heard, and the channel is already free when this same mix call
    // returns, not one call later.
    heard = mix(mixer, 1);
    EXPECT_EQ(heard[0], sound[49 * 2]);
    EXPECT_FALSE(mixer.isPlaying(id));
    EXPECT_EQ(mixer.playingCount(), 0);
    float volume = 0.0f;
    EXPECT_EQ(mixer.getVolume(id, &volume), sound::InvalidHandle);
    EXPECT_EQ(mixer.setVolume(id, 0.5f), sound::InvalidHandle);
    // The one channel is free again.
    ChannelId next;
    EXPECT_EQ(mixer.play(sound.data(), 50, 0, &next), sound::Ok);
    EXPECT_EQ(mix(mixer, 1)[0], sound[0]);
}

TEST(Mixer, TwoChannelsAreSummed) {
    Mixer mixer(4);
    const std::vector<float> a = ramp(20);
    std::vector<float> b(40, 0.25f);
    play(mixer, a, 0);
    play(mixer, b, 0);
    const std::vector<float> heard = mix(mixer, 20);
    // Compared with tolerance, since the order of the float additions may change the last bit.
    // Frame 0 should give about 0.251 left and 0.249 right.
    for (size_t i = 0; i < 40; ++i) ASSERT_FLOAT_EQ(heard[i], a[i] + 0.25f) << i;
}

TEST(Mixer, VolumeIsHeardFromTheNextFrame) {
    Mixer mixer(2);
    const std::vector<float> sound(2000, 0.8f);
    const ChannelId id = play(mixer, sound, 0);
    const std::vector<float> before = mix(mixer, 10);
    ASSERT_EQ(mixer.setVolume(id, 0.5f), sound::Ok);
    const std::vector<float> after = mix(mixer, 10);
    // Index 19 is the right sample of the tenth frame, the last one before the change. The very
    // next sample must already be at 0.4, so there is no fade between volumes.
    EXPECT_EQ(before[19], 0.8f);
    EXPECT_EQ(after[0], 0.8f * 0.5f);
    EXPECT_EQ(after[19], 0.8f * 0.5f);
}

TEST(Mixer, VolumeIsClampedAndNaNRefused) {
    Mixer mixer(1);
    const std::vector<float> sound(200, 0.5f);
    const ChannelId id = play(mixer, sound, -1);
    float volume = -1.0f;
    ASSERT_EQ(mixer.getVolume(id, &volume), sound::Ok);
    EXPECT_EQ(volume, 1.0f);
    const struct {
        float set;
        float got;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.1f, 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
                 {0.0f, 0.0f}};
    // The order of the cases matters: the last one leaves the volume at 0, and the check after the
    // refused NaN relies on that to show that the old value was kept.
    for (const auto& c : cases) {
        ASSERT_EQ(mixer.setVolume(id, c.set), sound::Ok) << c.set;
        ASSERT_EQ(mixer.getVolume(id, &volume), sound::Ok);
        EXPECT_EQ(volume, c.got) << c.set;
    }
    EXPECT_EQ(mixer.setVolume(id, std::nanf("")), sound::InvalidArgument);
    ASSERT_EQ(mixer.getVolume(id, &volume), sound::Ok);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(mixer.getVolume(id, nullptr), sound::InvalidArgument);
}

TEST(Mixer, SumIsClampedToFullScale) {
    Mixer mixer(3);
    const std::vector<float> loud = {0.7f, -0.7f, 0.7f, -0.7f};
    // Three times 0.7 is 2.1, well past full scale, and the right side does the same below -1.
    for (int i = 0; i < 3; ++i) play(mixer, loud, 0);
    const std::vector<float> heard = mix(mixer, 2);
    EXPECT_EQ(heard, (std::vector<float>{1.0f, -1.0f, 1.0f, -1.0f}));
}

TEST(Mixer, PlayBeyondTheLastFreeChannelFails) {
    Mixer mixer(100);
    const std::vector<float> sound(20, 0.0f);
    std::vector<ChannelId> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(play(mixer, sound, -1));
    // Starts with a generation other than 0, so the 0 expected below can only come from the
    // refused play.
    ChannelId extra{7, 7};
    EXPECT_EQ(mixer.play(sound.data(), 10, 0, &extra), sound::NoFreeChannel);
    EXPECT_EQ(extra.generation, 0u);
    EXPECT_EQ(mixer.playingCount(), 100);
    for (const ChannelId& id : ids) EXPECT_TRUE(mixer.isPlaying(id));
}

TEST(Mixer, StaleIdNeverReachesTheNextPlayOnItsChannel) {
    Mixer mixer(1);
    const std::vector<float> shortSound(2, 0.1f);
    const std::vector<float> longSound(200, 0.2f);
    const ChannelId old = play(mixer, shortSound, 0);
    // The short sound is a single frame, so this ends it and frees the only channel. The next play
    // must then reuse the same index, and only the generation tells the two ids apart.
    mix(mixer, 1);
    const ChannelId current = play(mixer, longSound, 0);
    ASSERT_EQ(current.index, old.index);
    EXPECT_EQ(mixer.setVolume(old, 0.0f), sound::InvalidHandle);
    float volume = 0.0f;
    ASSERT_EQ(mixer.getVolume(current, &volume), sound::Ok);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(mixer.getVolume(ChannelId{}, &volume), sound::InvalidHandle);
    // A current generation does not help when the index lies outside the mixer's one channel.
    EXPECT_EQ(mixer.getVolume(ChannelId{5, current.generation}, &volume), sound::InvalidHandle);
}

TEST(Mixer, IdsStayStaleAcrossStopAndResize) {
    Mixer mixer(2);
    const std::vector<float> sound(20, 0.1f);
    const ChannelId first = play(mixer, sound, -1);
    mixer.stopAll();
    EXPECT_FALSE(mixer.isPlaying(first));
    // The count stays the same, but the call must not let generations start over, or the next id
    // on this index could equal the first one.
    mixer.setChannelCount(2);
    const ChannelId second = play(mixer, sound, -1);
    ASSERT_EQ(second.index, first.index);
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_TRUE(mixer.isPlaying(second));
}

TEST(Mixer, RefusesEmptySoundsAndBadLoopCounts) {
    Mixer mixer(2);
    const std::vector<float> sound(20, 0.1f);
    ChannelId id;
    // Zero frames are refused even with an endless loop, which would have no frame to go back to.
    EXPECT_EQ(mixer.play(sound.data(), 0, -1, &id), sound::InvalidArgument);
    EXPECT_EQ(mixer.play(nullptr, 10, 0, &id), sound::InvalidArgument);
    // -1 means endless; lower counts are errors, not another way to say it.
    EXPECT_EQ(mixer.play(sound.data(), 10, -2, &id), sound::InvalidArgument);
    EXPECT_EQ(mixer.playingCount(), 0);
}

TEST(Mixer, NoChannelsMeansNoPlay) {
    // A default-constructed mixer has no channels, so even a valid sound is turned down, with the
    // same result as when all channels are busy.
    Mixer mixer;
    const std::vector<float> sound(20, 0.1f);
    ChannelId id;
    EXPECT_EQ(mixer.play(sound.data(), 10, 0, &id), sound::NoFreeChannel);
}

}  // namespace
