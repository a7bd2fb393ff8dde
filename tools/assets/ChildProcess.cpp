/*
 * Looks programs up on PATH and runs one to its end, turning its exit status and stderr into a
 * result. The parent reads the child's stderr through a pipe until it closes, and only then waits
 * for the exit status; that order matters, as does closing the parent's own write end first.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace assets {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        // After the last colon `find` gives npos, which `min` turns into the end of the string.
        // For "/usr/bin:/bin" the pieces start at 0 and 9; empty pieces are skipped.
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

ChildResult runChild(const std::vector<std::string>& argv) {
    ChildResult result;
    if (argv.empty()) {
        result.message = "no program given";
        return result;
    }
    int errPipe[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that
    // dup2 makes on descriptor 2 does not inherit the flag, so stderr stays open there.
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        result.message = argv[0] + ": cannot make a pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer. Its entries point into `argv`, which
    // outlives the spawn.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read loop below would never see the end of the
    // stream and would hang.
    close(errPipe[1]);
    std::string err;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        // Drained before waiting: a child that filled the pipe would block on writing and never
        // exit. A read interrupted by a signal is tried again.
        while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) err.append(buffer, static_cast<std::size_t>(n));
    }
    close(errPipe[0]);
    // posix_spawnp returns its error number instead of setting errno, and on failure there is no
    // child to wait for.
    if (spawned != 0) {
        result.message = argv[0] + ": cannot start (" + std::strerror(spawned) + ")";
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.ok = true;
        return result;
    }
    // Gives for example "sox exited with 2: " and then the stderr text; a child ended by a signal
    // has no exit code to report.
    result.message = argv[0] + (WIFEXITED(status) ? " exited with " + std::to_string(WEXITSTATUS(status))
                                                  : std::string(" was killed")) +
                     (err.empty() ? "" : ": " + err);
    return result;
}

}  // namespace assets
