#pragma once
// Mixes the playing channels into one stereo float buffer. Pure and deterministic: no threads, no clock, no
// allocation after construction; the same calls give the same samples. Whoever drives it (the live device's
// callback, or the capture loop through renderFrames) decides when time passes.
//
// A channel plays one sound's samples from the start, repeating per its loop count, at its volume; changes of
// volume take effect from the next frame mixed. A channel that reaches the end of its last pass is free again at
// once. Channels are named by index and generation; every play takes a new generation from one counter, so an
// id kept from an earlier play (on any slot, before or after setChannelCount) never matches and touches nothing.
//
// The mixer does not own sample data: the caller keeps it alive while any channel plays it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/Result.h"

namespace sound {

struct ChannelId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a play
};

class Mixer {
public:
    explicit Mixer(int channelCount = 0);

    // Starts `frames` frames of interleaved stereo at volume 1 on the lowest free channel. loopCount: -1 repeats
    // without end, 0 plays once, n > 0 plays n + 1 times. Fails with NoFreeChannel when all are playing and
    // InvalidArgument for no samples or a loop count below -1.
    Result play(const float* stereo, size_t frames, int loopCount, ChannelId* out);
    // Volume is clamped to [0, 1]; NaN is refused (InvalidArgument). InvalidHandle when `id` is not playing.
    Result setVolume(ChannelId id, float volume);
    Result getVolume(ChannelId id, float* volume) const;
    bool isPlaying(ChannelId id) const;
    int playingCount() const;
    int channelCount() const { return static_cast<int>(slots_.size()); }
    // Ends every play and makes `channelCount` free channels; ids handed out before stay stale.
    void setChannelCount(int channelCount);
    // Ends every play (their ids go stale).
    void stopAll();

    // Writes `frames` frames of the sum of all playing channels, each sample clamped to [-1, 1].
    void mix(float* stereoOut, size_t frames);

private:
    struct Slot {
        const float* samples = nullptr;  // null: free
        size_t frames = 0;
        size_t position = 0;  // next frame to play
        int loopsLeft = 0;    // passes after the current one; -1 endless
        float volume = 1.0f;
        uint32_t generation = 0;
    };
    const Slot* find(ChannelId id) const;
    Slot* find(ChannelId id);

    std::vector<Slot> slots_;
    uint32_t lastGeneration_ = 0;
};

}  // namespace sound
