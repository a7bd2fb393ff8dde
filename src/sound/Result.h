#pragma once
// Results of the sound operations: 0 is success, anything else a failure the caller may report. The codes say
// what kind of failure it was; `SoundSystem::lastError()` holds the sentence that says which file or handle.

namespace sound {

using Result = int;

enum ResultCode : Result {
    Ok = 0,
    InvalidArgument = 1,     // a null pointer, a channel count or loop count out of range, a NaN volume
    InvalidHandle = 2,       // a sound of another or a released system; a channel whose play has ended
    NotInitialized = 3,      // init has not run (or release has)
    AlreadyInitialized = 4,  // init twice without release
    FileUnreadable = 5,      // missing, unreadable, empty or too large file
    BadFormat = 6,           // not MPEG audio, truncated, or an audio format the decoder refuses
    NoFreeChannel = 7,       // every channel is playing
    OutputFailed = 8,        // no audio device at all, not even the silent fallback
    WrongOutputMode = 9,     // renderFrames on a system that plays live
};

}  // namespace sound
