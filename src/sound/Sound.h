#pragma once
// One decoded sound, owned by the SoundSystem that made it; callers hold a plain `Sound*` that stays a valid
// object until the system itself is destroyed. After the system's release() the sound has no samples left and
// every operation on it fails with InvalidHandle.

#include <cstddef>
#include <string>
#include <vector>

#include "sound/Result.h"

namespace sound {

class Sound {
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // -1 repeats without end, 0 plays once, n > 0 plays n + 1 times. Each later play takes the value at its
    // start; plays already running keep theirs. InvalidArgument below -1, InvalidHandle once released.
    Result setLoopCount(int loopCount);
    int loopCount() const { return loopCount_; }

    const std::string& name() const { return name_; }  // the path it was loaded from
    size_t frames() const { return samples_.size() / 2; }
    const float* samples() const { return samples_.data(); }  // stereo interleaved at SampleRate
    bool isReleased() const { return released_; }

private:
    friend class SoundSystem;
    Sound(std::string name, std::vector<float> samples);
    void release();

    std::string name_;
    std::vector<float> samples_;
    int loopCount_ = 0;
    bool released_ = false;
};

}  // namespace sound
