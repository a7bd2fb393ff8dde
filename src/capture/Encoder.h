#pragma once
// The video encoder: an `ffmpeg` child process (started with an argument vector, never through a shell) that
// reads raw BGRA frames on its standard input and float stereo samples on descriptor 3, and writes H.264
// (yuv420p) with AAC into one MP4 file.
//
// Frames overlap with the caller: nextFrameBuffer() hands out one of a few preallocated frame buffers, submit()
// queues it, and a writer thread feeds it to ffmpeg while the caller renders the next frame. The caller waits
// only when every buffer is still on its way. Each frame's samples are written by the caller at submit, before
// the frame's pixels reach ffmpeg, so that ffmpeg never waits for sound it needs to place the frame (the sound
// pipe is enlarged to hold seconds of it).
//
// How it fails: start() says why the child could not be started; after that, a child that stops early (killed,
// out of disk space, a bad output) makes submit() and finish() return false, with ffmpeg's own last lines in
// error(). The child runs in its own process group, so a Ctrl-C on the terminal reaches only us; abort() then
// ends it. Writing to a closed pipe gives an error, not SIGPIPE: the caller ignores that signal.
//
// Threads: the caller's thread and one writer thread for pixels, one reader thread for ffmpeg's messages.
// Nothing is allocated per frame.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Stopwatch.h"

namespace capture {

struct EncoderSettings {
    std::string program = "ffmpeg";  // a path, or a name looked up on PATH
    std::string outputPath;          // written as MP4 whatever its name ends with
    int width = 0;                   // of every frame, in pixels
    int height = 0;
    int fps = 60;
    int sampleRate = 44100;
    // x264's constant rate factor: 18 keeps the brush texture and the paper grain visible.
    int quality = 18;
    // x264's speed preset. The encoder shares the cores with the renderer: "fast" spent a third of a whole
    // capture's CPU time (0.91x real time on 8 cores, against 1.32x with this one) for a larger file and no
    // difference to be seen at this quality.
    std::string preset = "veryfast";
};

// Time the caller spent in the encoder's calls, in seconds.
struct EncoderTimes {
    double waitingForBuffers = 0.0;  // all frame buffers on their way: the encoder is the slower side
    double writingSound = 0.0;
};

class Encoder {
public:
    // Frames in flight at most (each width x height x 4 bytes).
    static constexpr int kFrameBuffers = 3;

    Encoder() = default;
    ~Encoder();  // abort() when still running
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The full path of `name` on PATH (a name with a slash is taken as it is when executable); empty when
    // there is none.
    static std::string findProgram(const std::string& name);

    // Starts ffmpeg. False (and why in `error`) when it cannot be started.
    bool start(const EncoderSettings& settings, std::string* error);
    // The buffer for the next frame's pixels (BGRA, top row first). Waits while every buffer is on its way;
    // null when the encoder has failed or `cancelled` turns true while waiting.
    std::uint8_t* nextFrameBuffer(const std::atomic<bool>* cancelled = nullptr);
    // Sends `frames` stereo frames of sound (2 x frames floats), then queues the pixels of the buffer last
    // handed out. False when ffmpeg has stopped reading.
    bool submit(const float* stereo, std::size_t frames);
    // Ends the inputs and waits for ffmpeg to finish the file. False (and why in `error`) when it failed.
    bool finish(std::string* error);
    // Ends ffmpeg at once (the file it was writing is left for the caller to remove).
    void abort();

    bool failed() const { return failed_.load(); }
    const EncoderTimes& times() const { return times_; }

private:
    // The state of a fresh run, and its threads started.
    void beginRun(const EncoderSettings& settings);
    void writeFrames();
    void readMessages();
    // ffmpeg's last lines, for error messages.
    std::string messages() const;
    void stopThreads();
    int waitForChild();
    void fail();

    pid_t child_ = -1;
    int videoFd_ = -1;
    int soundFd_ = -1;
    int messagesFd_ = -1;
    std::size_t frameBytes_ = 0;
    std::vector<std::vector<std::uint8_t>> buffers_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> freeBuffers_;
    std::deque<int> queued_;
    int current_ = -1;
    bool closing_ = false;
    std::atomic<bool> failed_{false};
    std::string messageTail_;  // guarded by mutex_

    std::thread writer_;
    std::thread reader_;
    EncoderTimes times_;
    toolkit::Stopwatch clock_;
};

}  // namespace capture
