#include "capture/Encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace capture {

namespace {

constexpr int kSoundFd = 3;                      // ffmpeg reads the sound from this descriptor
constexpr int kSoundPipeBytes = 1 << 20;         // seconds of sound: ffmpeg never starves for it
constexpr std::size_t kMessageTailBytes = 4096;  // what we keep of ffmpeg's messages
// An encoder that stopped reading before the end and has not exited this long after the end is stuck (one that
// fails says why and exits within milliseconds).
constexpr double kStuckSeconds = 5.0;

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool executable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The three pipes to ffmpeg: pixels to its standard input, sound to descriptor 3, its messages back to us.
// Index 0 of each is the end that reads.
struct Pipes {
    int video[2] = {-1, -1};
    int sound[2] = {-1, -1};
    int messages[2] = {-1, -1};

    bool open(std::string* error) {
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

std::vector<std::string> ffmpegArguments(const std::string& program, const EncoderSettings& s) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    std::vector<std::string> arguments = {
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
        "-c:v", "libx264", "-preset", s.preset, "-crf", std::to_string(s.quality), "-pix_fmt", "yuv420p"};
    if (s.threads > 0) arguments.insert(arguments.end(), {"-threads", std::to_string(s.threads)});
    arguments.insert(arguments.end(), {"-c:a", "aac", "-b:a", "192k",
                                       "-map_metadata", "-1", "-fflags", "+bitexact", "-movflags", "+faststart",
                                       "-f", "mp4", s.outputPath});
    return arguments;
}

// The signals our caller handles or ignores during a capture, which the encoder must have as they were born.
constexpr int kResetSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP};

// The child between fork and exec: only calls that are safe after a fork in a program with threads. On any
// failure the errno goes back through `report` and the child ends.
[[noreturn]] void becomeEncoder(const char* program, char* const* argv, const Pipes& pipes, int report,
                                pid_t parent) {
    // Its own process group: a Ctrl-C on the terminal is ours to handle, and abort() can end the whole group
    // (a wrapper script's children too).
    setpgid(0, 0);
    // Killed with the player, even when the player itself is killed outright and cannot end it. (Linux sends
    // this when the thread that started the child ends: the encoder is started by the capture's own thread.)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the player died before the line above
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (const int signal : kResetSignals) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Out of the way first: a pipe's end may itself have one of the numbers it is about to be given.
    const int video = fcntl(pipes.video[0], F_DUPFD_CLOEXEC, 10);
    const int sound = fcntl(pipes.sound[0], F_DUPFD_CLOEXEC, 10);
    const int messages = fcntl(pipes.messages[1], F_DUPFD_CLOEXEC, 10);
    if (video >= 0 && sound >= 0 && messages >= 0 && dup2(video, 0) == 0 && dup2(sound, kSoundFd) == kSoundFd &&
        dup2(messages, 1) == 1 && dup2(messages, 2) == 2)
        execve(program, argv, environ);
    const int why = errno;
    [[maybe_unused]] const ssize_t told = write(report, &why, sizeof why);
    _exit(127);
}

// Starts `program` with the child ends of `pipes` as its descriptors 0, 3, 1 and 2. 0 when it started, else
// the errno that stopped it.
int spawnChild(const std::string& program, const std::vector<std::string>& args, const Pipes& pipes, pid_t* pid) {
    // Everything the child needs is made before the fork: it must not allocate.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) becomeEncoder(program.c_str(), argv.data(), pipes, report[1], parent);
    const int forkError = errno;
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return forkError;
    }
    setpgid(child, child);  // here too: abort() may come before the child has done it
    // Closed by a successful exec; an errno when the child could not get there.
    int why = 0;
    ssize_t n;
    while ((n = read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof why)) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return why != 0 ? why : ECHILD;
    }
    *pid = child;
    return 0;
}

// Writes all of `bytes` into the non-blocking `fd`, waiting for room in short steps so that it can give up:
// false when the reader has gone, or when `stop` or `cancelled` turns true meanwhile.
bool writeUnlessStopped(int fd, const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop,
                        const std::atomic<bool>* cancelled) {
    constexpr int kWaitMs = 100;
    while (size > 0) {
        if (stop.load() || (cancelled && cancelled->load())) return false;
        const ssize_t n = write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, kWaitMs);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Encoder::~Encoder() { abort(); }

std::string Encoder::findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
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
    pipes.closeChildEnds();
    if (spawned != 0) {
        *error = "cannot start " + program + ": " + std::strerror(spawned);
        pipes.closeOurEnds();
        return false;
    }
    child_ = pid;
    videoFd_ = pipes.video[1];
    soundFd_ = pipes.sound[1];
    messagesFd_ = pipes.messages[0];
    // Our ends only: waits for room in the pipes are ours to give up (writeUnlessStopped).
    for (const int fd : {videoFd_, soundFd_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    beginRun(s);
    return true;
}

void Encoder::beginRun(const EncoderSettings& s) {
    frameBytes_ = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4;
    buffers_.assign(kFrameBuffers, std::vector<std::uint8_t>(frameBytes_));
    freeBuffers_.clear();
    queued_.clear();
    for (int i = 0; i < kFrameBuffers; ++i) freeBuffers_.push_back(i);
    current_ = -1;
    closing_ = false;
    failed_ = false;
    cancelled_ = s.cancelled;
    framesSent_ = 0;
    messageTail_.clear();
    times_ = EncoderTimes{};
    writer_ = std::thread(&Encoder::writeFrames, this);
    reader_ = std::thread(&Encoder::readMessages, this);
}

bool Encoder::cancelled() const { return cancelled_ && cancelled_->load(); }

std::uint8_t* Encoder::nextFrameBuffer() {
    if (child_ < 0) return nullptr;
    const double start = clock_.seconds();
    std::unique_lock<std::mutex> lock(mutex_);
    while (freeBuffers_.empty() && !failed_ && !cancelled()) changed_.wait_for(lock, std::chrono::milliseconds(100));
    times_.waitingForBuffers += clock_.seconds() - start;
    if (failed_ || freeBuffers_.empty()) return nullptr;
    current_ = freeBuffers_.front();
    freeBuffers_.pop_front();
    return buffers_[static_cast<std::size_t>(current_)].data();
}

bool Encoder::submit(const float* stereo, std::size_t frames) {
    if (child_ < 0 || current_ < 0 || failed_) return false;
    const double start = clock_.seconds();
    const bool wrote = writeUnlessStopped(soundFd_, reinterpret_cast<const std::uint8_t*>(stereo),
                                          frames * 2 * sizeof(float), failed_, cancelled_);
    times_.writingSound += clock_.seconds() - start;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wrote) {
        failed_ = true;
        freeBuffers_.push_back(current_);
        current_ = -1;
        changed_.notify_all();
        return false;
    }
    queued_.push_back(current_);
    current_ = -1;
    ++framesSent_;
    changed_.notify_all();
    return true;
}

void Encoder::writeFrames() {
    for (;;) {
        int buffer = -1;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queued_.empty() || closing_; });
            if (queued_.empty()) return;
            buffer = queued_.front();
            queued_.pop_front();
        }
        const bool wrote = writeUnlessStopped(videoFd_, buffers_[static_cast<std::size_t>(buffer)].data(),
                                              frameBytes_, failed_, cancelled_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!wrote) failed_ = true;
        freeBuffers_.push_back(buffer);
        changed_.notify_all();
    }
}

void Encoder::readMessages() {
    char chunk[1024];
    for (;;) {
        const ssize_t n = read(messagesFd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        messageTail_.append(chunk, static_cast<std::size_t>(n));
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

void Encoder::closeInputs() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
    closeFd(videoFd_);
    closeFd(soundFd_);
}

void Encoder::killGroup() {
    // The child leads its own group, and what a wrapper script started is in it too. Only while the child is
    // not yet reaped is its id sure to name that group and nothing else.
    kill(-child_, SIGKILL);
    kill(child_, SIGKILL);
}

void Encoder::awaitExit() {
    constexpr auto kPoll = std::chrono::milliseconds(50);
    const double giveUpAt = clock_.seconds() + kStuckSeconds;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT: ended, but not reaped, so that endRun() can still reach its group.
        if (waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (info.si_pid == child_) return;
        // Cancelled while the encoder finishes its file: the file is not wanted any more. Stopped reading
        // before the end and still there long after: it is stuck. (One that failed is usually on its way out,
        // saying why: it gets the time to say it.)
        if (cancelled() || (failed_ && clock_.seconds() > giveUpAt)) {
            killGroup();
            endedByUs_ = true;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

int Encoder::endRun() {
    // Whatever the child left running would keep its message pipe open (and the reader waiting).
    killGroup();
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    if (reader_.joinable()) reader_.join();  // ends when the last of the group has closed its side
    closeFd(messagesFd_);
    child_ = -1;
    return status;
}

bool Encoder::finish(std::string* error) {
    if (child_ < 0) {
        *error = "the encoder is not running";
        return false;
    }
    closeInputs();
    endedByUs_ = false;
    awaitExit();
    const int status = endRun();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !failed_) return true;
    std::string why;
    if (endedByUs_)
        why = cancelled() ? "the capture was interrupted while ffmpeg finished the file"
                          : "ffmpeg stopped reading before the end and did not exit; it was ended";
    else if (WIFSIGNALED(status))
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
    failed_ = true;
    killGroup();
    closeInputs();
    endRun();
}

}  // namespace capture
