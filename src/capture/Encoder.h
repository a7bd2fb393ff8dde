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
// error(). Writing to a closed pipe gives an error, not SIGPIPE: the caller ignores that signal.
//
// The child's life is bound to ours: it runs in its own process group, so a Ctrl-C on the terminal reaches
// only us, and abort() (or the end of finish()) kills that whole group, so a wrapper script that did not
// `exec` ffmpeg cannot leave ffmpeg behind holding our pipes. It is killed by the system when we die, even by
// SIGKILL (Linux's parent-death signal; given when the thread that called start() ends, so start it from a
// thread that outlives the encoder). No wait of ours is endless: every wait for ffmpeg gives up when the
// `cancelled` flag of the settings turns true (the caller then calls abort()).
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
    // capture's CPU time; "superfast" and "ultrafast" capture at most a sixth faster on 8 cores but write films
    // about 2.4 times as large at this quality (bench_capture's pacing benchmarks).
    std::string preset = "veryfast";
    // x264's threads (0: its own choice, one and a half per CPU).
    int threads = 0;
    // When this turns true (Ctrl-C), waits for the encoder give up; null: never.
    const std::atomic<bool>* cancelled = nullptr;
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
    // null when the encoder has failed or the run is cancelled while waiting.
    std::uint8_t* nextFrameBuffer();
    // Sends `frames` stereo frames of sound (2 x frames floats), then queues the pixels of the buffer last
    // handed out. False when ffmpeg has stopped reading (or the run was cancelled while waiting for it).
    bool submit(const float* stereo, std::size_t frames);
    // Ends the inputs and waits for ffmpeg to finish the file. False (and why in `error`) when it failed.
    bool finish(std::string* error);
    // Ends ffmpeg, and all it started, at once (the file it was writing is left for the caller to remove).
    void abort();

    bool failed() const { return failed_.load(); }
    // Frames queued by submit() so far: after a successful finish(), the frames the file must hold.
    std::uint64_t framesSent() const { return framesSent_; }
    const EncoderTimes& times() const { return times_; }

private:
    // The state of a fresh run, and its threads started.
    void beginRun(const EncoderSettings& settings);
    void writeFrames();
    void readMessages();
    // ffmpeg's last lines, for error messages.
    std::string messages() const;
    bool cancelled() const;
    // Lets the writer send what is queued, then closes our ends of the inputs: ffmpeg sees their end.
    void closeInputs();
    void killGroup();
    // Waits until the child has ended (it is reaped by endRun()); kills it when the run is cancelled.
    void awaitExit();
    // Ends what is left of the child's group, reaps the child and stops the reader. The child's wait status.
    int endRun();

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
    const std::atomic<bool>* cancelled_ = nullptr;
    bool endedByUs_ = false;        // finish() had to kill it
    std::uint64_t framesSent_ = 0;  // guarded by mutex_
    std::string messageTail_;  // guarded by mutex_

    std::thread writer_;
    std::thread reader_;
    EncoderTimes times_;
    toolkit::Stopwatch clock_;
};

}  // namespace capture
