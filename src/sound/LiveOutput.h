#pragma once
// The live output: an SDL2 audio device (float, stereo, 44.1 kHz; SDL converts to what the card wants) whose
// callback, on SDL's audio thread, pulls LiveBufferFrames frames at a time from a function it is given.
//
// With no usable sound card it says so once, through the warning sink it is given (stderr unless the caller
// chooses otherwise), and opens SDL's silent "dummy" driver instead, which still pulls in real time, so the player
// runs the same with or without sound. It fails only when even that fails.
// Only one live output may be open in a process (SDL has one audio subsystem).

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

    Pull pull_;
    void* context_;
    uint32_t device_ = 0;
    bool fallback_ = false;  // the audio subsystem was started by hand with the dummy driver
    std::string driverName_;
};

}  // namespace sound
