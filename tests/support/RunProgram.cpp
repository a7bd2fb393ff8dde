/*
 * Spawns a child with its output streams on pipes and drains both until they close or time runs
 * out, then reaps it. One loop serves the timeout, the caller's callback and the reading, so a
 * callback that blocks delays the other two. Results gather in a ProgramRun whose defaults already
 * describe a program that could not start.
 */
#include "support/RunProgram.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

std::string builtProgram(const std::string& name) { return std::string(TESSARY_BINARY_DIR) + "/" + name; }

ProgramRun runProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
    RunOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return runProgram(argv, options);
}

ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    const int timeoutSeconds = options.timeoutSeconds;
    ProgramRun run;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child does not need the read ends.
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared up to the '=', so an option "A=2" displaces an inherited "A=1" but
        // leaves "AB=1" alone.
        for (const std::string& o : options.environment) replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> env;
    // Pointers are taken only once `environment` is complete, since further growth could move its
    // strings.
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // As a shell starts a program: the signals the tests send are not ignored, whatever this process inherited
    // (a run under nohup ignores SIGHUP).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag the set of default signals is ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the pipes would never report end of file and the
    // loop below would run into the timeout.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    // Both pipes are watched together, because a child blocked on one full pipe would never finish
    // writing to the other.
    while (open > 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsed =
            static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) * 1e-9;
        if (elapsed > timeoutSeconds) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (options.whileRunning) options.whileRunning(pid, elapsed);
        // The wait is bounded so that the timeout and the callback get their turn even when the
        // child is silent; a poll that times out or fails just goes round again.
        if (poll(fds, 2, options.whileRunning ? 50 : 500) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the closed pipe is left alone while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Only a timeout leaves pipes open here.
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal keeps the exit code -1.
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace testing_support
