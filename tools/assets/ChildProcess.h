#pragma once
// Runs an external program (espeak-ng, sox) as a child process from an argument vector, never through a shell,
// and collects its exit status and what it said on stderr.

#include <string>
#include <vector>

namespace assets {

struct ChildResult {
    bool ok = false;       // started and exited with 0
    std::string message;   // when not ok: which program and why (its stderr, trimmed)
};

// The file `name` runs as, looked up on PATH as the child would be; empty when there is none.
std::string findProgram(const std::string& name);

// argv[0] is looked up on PATH. Standard input is /dev/null; standard output is discarded.
ChildResult runChild(const std::vector<std::string>& argv);

}  // namespace assets
