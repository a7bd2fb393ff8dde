#pragma once
// Runs one of our programs as a child process (an argument vector, no shell) and collects its exit code and
// output, for tests of whole programs. Gives up (and kills it) after `timeoutSeconds`.

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;      // -1 when it did not exit normally (killed, timed out, could not start)
    bool timedOut = false;
    std::string out;        // standard output
    std::string err;        // standard error
};

ProgramRun runProgram(const std::vector<std::string>& argv, int timeoutSeconds = 120);
// A program of this build: TESSARY_BINARY_DIR/<name>.
std::string builtProgram(const std::string& name);

}  // namespace testing_support
