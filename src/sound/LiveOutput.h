#pragma once
// The live output: an audio device that pulls LiveBufferFrames frames at a time from a function it is given.
//   native (LiveOutput.cpp)      an SDL2 audio device (float, stereo, 44.1 kHz; SDL converts to what the card
//                                wants) whose callback pulls on SDL's audio thread.
//   web (web/LiveOutput.cpp)     an AudioWorklet at 44.1 kHz playing a ring of frames in a SharedArrayBuffer; a
//                                timer on the page's own thread pulls to keep the ring a little ahead of it (so
//                                the pull never runs on another thread). The output starts suspended and
//                                plays from the page's start gesture on (Module.tessaryStartAudio): until
//                                then the ring fills and waits.
//
// With no usable sound card (on the web: a page that is not cross-origin isolated, or no audio worklets) it
// says so once, through the warning sink it is given (stderr unless the caller chooses otherwise), and goes on
// silently, still pulling in real time, so the player runs the same with or without sound. Natively that is
// SDL's "dummy" driver; it fails only when even that fails. Only one live output may be open in a process.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sound {

// Receives each warning, one sentence without a line end. An empty sink drops them (the player's --quiet).
using WarningSink = std::function<void(const std::string& warning)>;
// Writes "sound: <warning>" and a line end to stderr.
void warnOnStderr(const std::string& warning);

class LiveOutput {
public:
    // Called on the audio thread: fill `frames` stereo frames.
    using Pull = void (*)(void* context, float* stereo, size_t frames);

    // Opens the device and starts pulling at once. Null, with `error` set, when no device could be opened.
    static std::unique_ptr<LiveOutput> open(Pull pull, void* context, std::string* error,
                                            const WarningSink& warnings = warnOnStderr);
    // Closes the device; once it returns no pull is running or will run.
    ~LiveOutput();
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    const std::string& driverName() const { return driverName_; }

private:
    LiveOutput(Pull pull, void* context) : pull_(pull), context_(context) {}
    static void feed(void* self, uint8_t* stream, int bytes);
    static void topUp(void* self);  // web: the timer's pull

    Pull pull_;
    void* context_;
    uint32_t device_ = 0;    // SDL's device; on the web, the timer
    bool fallback_ = false;  // no sound: SDL's dummy driver started by hand; on the web, pulled and dropped
    std::string driverName_;
};

}  // namespace sound
