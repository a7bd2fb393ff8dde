#pragma once
// Runs one of our programs as a child process (an argument vector, no shell) and collects its exit code and
// output, for tests of whole programs. Gives up (and kills it) after `timeoutSeconds`.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;      // -1 when it did not exit normally (killed, timed out, could not start)
    bool timedOut = false;
    std::string out;        // standard output
    std::string err;        // standard error
};

struct RunOptions {
    int timeoutSeconds = 120;
    // "NAME=value" entries that replace (or add to) this process's environment for the child.
    std::vector<std::string> environment;
    // Called about every 50 ms while the child runs, with its process id and the seconds since it started
    // (to signal it, or to look at what it writes).
    std::function<void(pid_t child, double seconds)> whileRunning;
};

ProgramRun runProgram(const std::vector<std::string>& argv, int timeoutSeconds = 120);
ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options);
// A program of this build: TESSARY_BINARY_DIR/<name>.
std::string builtProgram(const std::string& name);

}  // namespace testing_support
