/*
 * Feeds raw frames and sound to an ffmpeg child through pipes and collects what it prints, with
 * the pixel writes moved off the caller's thread. start() spawns the child and beginRun() starts
 * the two threads; then the caller alternates nextFrameBuffer() and submit() for each frame and
 * ends with finish() or abort(). A buffer's index travels from freeBuffers_ to current_, on to
 * queued_, through the writer thread and back. mutex_ guards both queues, and changed_ wakes
 * whichever side waits for the other. While child_ is -1 the per-frame calls refuse and abort()
 * does nothing.
 */
#include "capture/Encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "toolkit/WriteAll.h"

extern char** environ;

namespace capture {

namespace {

constexpr int kSoundFd = 3;                      // ffmpeg reads the sound from this descriptor
// Stereo floats at 44100 Hz take 44100 x 8 = 352,800 bytes a second, so 1,048,576 bytes hold just
// under three seconds.
constexpr int kSoundPipeBytes = 1 << 20;         // seconds of sound: ffmpeg never starves for it
constexpr std::size_t kMessageTailBytes = 4096;  // what we keep of ffmpeg's messages

// Resetting to -1 makes a second close harmless; otherwise it could hit an unrelated descriptor
// that has since been given the same number.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool executable(const std::string& path) {
    struct stat st {};
    // The regular-file test is needed because a directory with search permission also passes
    // access(X_OK).
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The three pipes to ffmpeg: pixels to its standard input, sound to descriptor 3, its messages back to us.
// Index 0 of each is the end that reads.
struct Pipes {
    int video[2] = {-1, -1};
    int sound[2] = {-1, -1};
    int messages[2] = {-1, -1};

    bool open(std::string* error) {
        // Close-on-exec keeps our ends out of the child: if ffmpeg inherited the writing end of
        // its own input, it would never see that input end. Pipes not yet made are still -1, so
        // the clean-up after a failure skips them.
        for (int* ends : {video, sound, messages})
            if (pipe2(ends, O_CLOEXEC) != 0) {
                *error = std::string("cannot make a pipe: ") + std::strerror(errno);
                closeChildEnds();
                closeOurEnds();
                return false;
            }
        return true;
    }
    void closeChildEnds() {
        closeFd(video[0]);
        closeFd(sound[0]);
        closeFd(messages[1]);
    }
    void closeOurEnds() {
        closeFd(video[1]);
        closeFd(sound[1]);
        closeFd(messages[0]);
    }
};

// The order matters to ffmpeg: options before an -i describe that input, those after the last -i
// describe the output, and the output path comes last. Raw pixels carry no timestamps, so
// -framerate alone spaces the frames.
std::vector<std::string> ffmpegArguments(const std::string& program, const EncoderSettings& s) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    return {
        program, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        // Pixels on standard input, sound on descriptor 3. Both formats say everything about their streams, so
        // nothing is probed: ffmpeg must not read ahead on one input while we wait on the other.
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "rawvideo", "-pixel_format", "bgra", "-video_size", size, "-framerate", std::to_string(s.fps),
        "-i", "pipe:0",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "f32le", "-sample_rate", std::to_string(s.sampleRate), "-ch_layout", "stereo",
        "-i", "pipe:" + std::to_string(kSoundFd),
        "-map", "0:v", "-map", "1:a",
        "-c:v", "libx264", "-preset", s.preset, "-crf", std::to_string(s.quality), "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k",
        "-map_metadata", "-1", "-fflags", "+bitexact", "-movflags", "+faststart",
        "-f", "mp4", s.outputPath};
}

// Starts `program` with the child's ends of `pipes` as its descriptors 0, 3, 1 and 2. posix_spawn's result:
// 0 when it started.
int spawnChild(const std::string& program, const std::vector<std::string>& args, const Pipes& pipes, pid_t* pid) {
    // These pointers reach into `args`, which must stay unchanged until posix_spawn returns. The
    // list has to end with a null.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. If the video pipe's reading end happens to be
    // descriptor 3 itself, it is copied to 0 before the next action replaces 3 with the sound. The
    // copies made by dup2 do not inherit close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, pipes.video[0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipes.sound[0], kSoundFd);
    posix_spawn_file_actions_adddup2(&actions, pipes.messages[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes.messages[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: a Ctrl-C on the terminal is ours to handle. SIGPIPE back to its default, in case
    // our caller ignores it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group whose number is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

}  // namespace

Encoder::~Encoder() { abort(); }

std::string Encoder::findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    // An empty entry means the current directory: "/a::/b" tries "/a", "." and "/b". The
    // comparison is <= so that a trailing colon, or an empty PATH, still gives its one empty
    // entry.
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/" + name;
        if (executable(candidate)) return candidate;
        begin = end + 1;
    }
    return {};
}

bool Encoder::start(const EncoderSettings& s, std::string* error) {
    // Ends a run still in progress, so its threads are joined before their members are assigned
    // again.
    abort();
    const std::string program = findProgram(s.program);
    if (program.empty()) {
        *error = s.program + " is not on PATH (it is in Debian's ffmpeg package)";
        return false;
    }
    Pipes pipes;
    if (!pipes.open(error)) return false;
    fcntl(pipes.sound[1], F_SETPIPE_SZ, kSoundPipeBytes);  // a smaller pipe only means more, shorter waits
    pid_t pid = -1;
    const int spawned = spawnChild(program, ffmpegArguments(program, s), pipes, &pid);
    // Needed whether or not the spawn worked. While we held these ends open, a dead ffmpeg would
    // neither make our writes fail nor end the reader's loop.
    pipes.closeChildEnds();
    // posix_spawn returns the error number itself, so the message is built from that and not from
    // errno.
    if (spawned != 0) {
        *error = "cannot start " + program + ": " + std::strerror(spawned);
        pipes.closeOurEnds();
        return false;
    }
    child_ = pid;
    videoFd_ = pipes.video[1];
    soundFd_ = pipes.sound[1];
    messagesFd_ = pipes.messages[0];
    beginRun(s);
    return true;
}

void Encoder::beginRun(const EncoderSettings& s) {
    // Widened before multiplying, so large sizes do not overflow int. A 1280 x 720 frame takes
    // 3,686,400 bytes, and that much is allocated kFrameBuffers times.
    frameBytes_ = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4;
    buffers_.assign(kFrameBuffers, std::vector<std::uint8_t>(frameBytes_));
    freeBuffers_.clear();
    queued_.clear();
    for (int i = 0; i < kFrameBuffers; ++i) freeBuffers_.push_back(i);
    current_ = -1;
    closing_ = false;
    failed_ = false;
    messageTail_.clear();
    times_ = EncoderTimes{};
    // The threads start last because they use the descriptors, buffers and flags set up before
    // this point.
    writer_ = std::thread(&Encoder::writeFrames, this);
    reader_ = std::thread(&Encoder::readMessages, this);
}

std::uint8_t* Encoder::nextFrameBuffer(const std::atomic<bool>* cancelled) {
    if (child_ < 0) return nullptr;
    const double start = clock_.seconds();
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait is cut into 100 ms slices because setting `cancelled` does not signal changed_; the
    // flag is noticed at the next slice. A buffer that is already free is handed out even when the
    // flag is set.
    while (freeBuffers_.empty() && !failed_ && !(cancelled && cancelled->load()))
        changed_.wait_for(lock, std::chrono::milliseconds(100));
    times_.waitingForBuffers += clock_.seconds() - start;
    if (failed_ || freeBuffers_.empty()) return nullptr;
    current_ = freeBuffers_.front();
    freeBuffers_.pop_front();
    return buffers_[static_cast<std::size_t>(current_)].data();
}

bool Encoder::submit(const float* stereo, std::size_t frames) {
    // current_ is set only by nextFrameBuffer() and cleared below, so each submit() needs its own
    // call to it first.
    if (child_ < 0 || current_ < 0 || failed_) return false;
    const double start = clock_.seconds();
    // Written without the lock, since this can block on a full pipe and the writer thread needs
    // the lock to return its buffers. At 60 fps a frame's share is 735 stereo samples, or 5,880
    // bytes.
    const bool wrote =
        toolkit::writeAll(soundFd_, reinterpret_cast<const std::uint8_t*>(stereo), frames * 2 * sizeof(float));
    times_.writingSound += clock_.seconds() - start;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wrote) {
        failed_ = true;
        // The buffer goes back even on failure, so that no index is lost from the cycle.
        freeBuffers_.push_back(current_);
        current_ = -1;
        changed_.notify_all();
        return false;
    }
    queued_.push_back(current_);
    current_ = -1;
    changed_.notify_all();
    return true;
}

void Encoder::writeFrames() {
    for (;;) {
        int buffer = -1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queued_.empty() || closing_; });
            // Closing alone does not end the loop: frames still queued are taken first, so
            // finish() loses none of them.
            if (queued_.empty()) return;
            buffer = queued_.front();
            queued_.pop_front();
        }
        // During the write the index is in neither queue, so nobody else touches these pixels and
        // the lock can be left free. After a failure the remaining frames are taken and returned
        // without being written.
        const bool wrote =
            !failed_ && toolkit::writeAll(videoFd_, buffers_[static_cast<std::size_t>(buffer)].data(), frameBytes_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!wrote) failed_ = true;
        freeBuffers_.push_back(buffer);
        changed_.notify_all();
    }
}

// Reads until the pipe ends, even when nobody wants the text, because ffmpeg would block once its
// message pipe was full.
void Encoder::readMessages() {
    char chunk[1024];
    for (;;) {
        const ssize_t n = read(messagesFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        messageTail_.append(chunk, static_cast<std::size_t>(n));
        // Only the newest bytes stay: 4,096 kept plus 1,024 new makes 5,120, so the oldest 1,024
        // are dropped.
        if (messageTail_.size() > kMessageTailBytes)
            messageTail_.erase(0, messageTail_.size() - kMessageTailBytes);
    }
}

std::string Encoder::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string tail = messageTail_;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
    return tail;
}

// The order is essential. The writer must finish before its descriptor closes; closing both inputs
// then tells ffmpeg that the streams are over; only then can the reader's wait for the end of the
// messages succeed.
void Encoder::stopThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
    closeFd(videoFd_);
    closeFd(soundFd_);
    if (reader_.joinable()) reader_.join();  // ends when ffmpeg closes its side
    closeFd(messagesFd_);
}

int Encoder::waitForChild() {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid may be given to another process, so it is forgotten here and a later
    // abort() cannot kill a stranger.
    child_ = -1;
    return status;
}

bool Encoder::finish(std::string* error) {
    if (child_ < 0) {
        *error = "the encoder is not running";
        return false;
    }
    stopThreads();
    const int status = waitForChild();
    // A zero exit code is not enough: failed_ also records a write that broke off, which ends up
    // as the last of the three reasons below.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !failed_) return true;
    std::string why;
    if (WIFSIGNALED(status))
        why = std::string("ffmpeg was stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        why = "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
    else
        why = "ffmpeg stopped reading before the end";
    const std::string said = messages();
    *error = said.empty() ? why : why + ":\n" + said;
    return false;
}

void Encoder::abort() {
    if (child_ < 0) return;
    // Set before the threads are stopped, so the writer skips what is queued. The kill must also
    // come before the join: the writer may be blocked on a full pipe, and ffmpeg's death closes
    // the end that reads it.
    failed_ = true;
    kill(child_, SIGKILL);
    stopThreads();
    waitForChild();
}

}  // namespace capture
