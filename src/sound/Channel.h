#pragma once
// A small value handle to one play of a sound: the system that plays it, a channel index and the generation of
// that play. Copy it freely. It works while that play lasts; once the sound has ended (a one-shot reaching its
// end), the channel was given to another play, or the system was released, every operation fails with
// InvalidHandle and touches nothing. A default Channel names no play. A Channel must not outlive the
// SoundSystem object (release() is fine; destruction is not).

#include "sound/Mixer.h"
#include "sound/Result.h"

namespace sound {

class SoundSystem;

class Channel {
public:
    Channel() = default;

    // Clamped to [0, 1]; heard from the next frame mixed. NaN is refused (InvalidArgument).
    Result setVolume(float volume);
    // The volume as set (1.0 at the start of a play).
    Result getVolume(float* volume) const;
    bool isPlaying() const;
    ChannelId id() const { return id_; }

private:
    friend class SoundSystem;
    Channel(SoundSystem* system, ChannelId id) : system_(system), id_(id) {}

    SoundSystem* system_ = nullptr;
    ChannelId id_;
};

}  // namespace sound
