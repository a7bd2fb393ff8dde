#pragma once
// sound — MP3 music and cues on channels: load, loop, play, set and read channel volume, stop everything.
//
// What it does: `createSound` reads a whole MP3 file and decodes it at once (gapless, to float stereo 44.1 kHz);
// `playSound` starts it on a free channel at volume 1, leaving every other play going, and hands back a `Channel`
// value handle. One `Mixer` sums the channels. Output is either live (an SDL2 audio device whose callback pulls
// from the mixer; a silent dummy device with one warning when there is no sound card) or offline
// (`renderFrames`, which capture calls with exactly the frames each video frame owns; no device is opened).
//
// What it does not do: stream from disk, pan, pitch, pause, seek, or change a play's loop count once started.
//
// How it fails: every operation returns a Result (0 = Ok, see Result.h) and never throws except for lack of
// memory; after a failure `lastError()` holds one sentence naming the file or the handle. A failed createSound
// leaves the system fully usable. Stale channel handles fail and touch nothing.
//
// Threads and the lock: all calls come from the main thread. In live mode the audio thread also mixes; one
// mutex guards the mixer, held only briefly by each main-thread call and by each callback (the only lock).
//
// Ownership: the system owns its sounds (callers keep `Sound*`, valid objects until the system is destroyed),
// the mixer and the output. release() stops all plays, closes the output and frees all samples.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/Channel.h"
#include "sound/LiveOutput.h"
#include "sound/Mixer.h"
#include "sound/Result.h"
#include "sound/Sound.h"

namespace sound {

enum class OutputMode { Live, Offline };

// Most channels init accepts.
inline constexpr int MaxChannels = 4096;

// A test seam: the next create() / init() returns the given result and does nothing else. Lets the start-up
// failure path of the player be tested; the player itself never sets it.
struct InjectedFailures {
    Result create = Ok;
    Result init = Ok;
};

class SoundSystem {
public:
    // Makes an uninitialised system. InvalidArgument when `out` is null.
    static Result create(std::unique_ptr<SoundSystem>* out);
    static void injectFailures(const InjectedFailures& failures);

    ~SoundSystem();  // release()
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Makes `maxChannels` channels (1..MaxChannels) and opens the output; the live output's warnings (no sound
    // card) go to `warnings`. Fails with InvalidArgument, AlreadyInitialized, or OutputFailed (no audio device at
    // all, not even the silent one).
    Result init(int maxChannels, OutputMode output = OutputMode::Live, const WarningSink& warnings = warnOnStderr);
    // Reads and decodes the file at `path`. On failure `*out` is null and lastError() names the file:
    // FileUnreadable (missing, unreadable, empty, too large) or BadFormat (see Mp3Decoder.h). Messages, and the
    // sound's name, call the file `shownName` when one is given (the path as the person knows it), else `path`.
    Result createSound(const char* path, Sound** out, const char* shownName = nullptr);
    // The same from bytes in memory; `name` stands for the file in messages.
    Result createSoundFromMemory(const char* name, const uint8_t* data, size_t size, Sound** out);
    // Starts `sound` at once on the lowest free channel with its loop count; `*out` (may be null) becomes its
    // handle, or a handle to nothing on failure: InvalidHandle (not a live sound of this system),
    // NoFreeChannel, NotInitialized.
    Result playSound(Sound* sound, Channel* out);
    // Offline only: mixes exactly `frames` frames into `stereoOut` (2 x frames floats) and moves time on by
    // that much. WrongOutputMode in live mode, NotInitialized before init.
    Result renderFrames(size_t frames, float* stereoOut);
    // Stops every play, closes the output, frees the samples of every sound. Afterwards the system is as if
    // created (init may run again); old sounds and channels fail with InvalidHandle. Always Ok.
    Result release();

    const std::string& lastError() const { return lastError_; }
    bool isInitialized() const { return initialized_; }
    OutputMode outputMode() const { return mode_; }
    // The SDL driver of the live output ("dummy" when there was no sound card); empty offline.
    std::string outputDriver() const;
    int playingChannels() const;

private:
    friend class Channel;
    SoundSystem() = default;
    Result fail(Result result, std::string message);
    Result setChannelVolume(ChannelId id, float volume);
    Result getChannelVolume(ChannelId id, float* volume);
    bool isChannelPlaying(ChannelId id) const;
    static void pull(void* self, float* stereo, size_t frames);

    mutable std::mutex mutex_;  // guards mixer_ against the live output's audio thread
    Mixer mixer_;
    std::unique_ptr<LiveOutput> output_;
    std::vector<std::unique_ptr<Sound>> sounds_;
    std::string lastError_;
    bool initialized_ = false;
    OutputMode mode_ = OutputMode::Offline;
};

}  // namespace sound
