/*
 * Decodes a video by running ffmpeg as a child process and reading raw RGB frames from its
 * standard output. open starts the child and keeps the read end of the pipe, next takes one frame
 * of fixed size, and finish closes the pipe and collects the exit status. next returns false both
 * at the end and after a decoding error, so finish has to be called to tell them apart.
 */
#include "VideoReader.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "TextMasks.h"

extern char** environ;

namespace measure {

VideoReader::~VideoReader() {
    std::string ignored;
    finish(&ignored);
}

bool VideoReader::open(const std::string& file, std::string* error) {
    file_ = file;
    int pipe[2];
    if (::pipe(pipe) != 0) return *error = std::string("no pipe for the decoder: ") + std::strerror(errno), false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addclose(&actions, pipe[1]);
    const std::string size = std::to_string(kScreenWidth) + ":" + std::to_string(kScreenHeight);
    const std::string scale = "scale=" + size;
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-an", "-vf", scale,
                                     "-f", "rawvideo", "-pix_fmt", "rgb24", "-"};
    // Points into the strings of args, which must stay unchanged until the child is started.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The parent's write end is closed after this; while it stayed open, fread would never see the
    // end of the stream.
    const int spawned = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // posix_spawnp returns the error number itself, hence strerror(spawned) and not errno.
    if (spawned != 0) {
        ::close(pipe[0]);
        child_ = -1;
        return *error = std::string("ffmpeg could not be started (is it installed?): ") + std::strerror(spawned), false;
    }
    frames_ = fdopen(pipe[0], "rb");
    return frames_ != nullptr || (*error = "the decoder's pipe could not be read", false);
}

bool VideoReader::next(std::vector<std::uint8_t>* rgb) {
    rgb->resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    // A frame is 1024 * 768 * 3 = 2359296 bytes; a shorter read counts as no frame.
    return frames_ && std::fread(rgb->data(), 1, rgb->size(), frames_) == rgb->size();
}

bool VideoReader::finish(std::string* error) {
    // Closed before the wait: a child blocked on a full pipe would otherwise never exit. Resetting
    // both members lets the destructor call this again harmlessly.
    if (frames_) std::fclose(frames_);
    frames_ = nullptr;
    if (child_ < 0) return true;
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *error = "ffmpeg could not decode " + file_ + " (its message is above)";
    return false;
}

}  // namespace measure
