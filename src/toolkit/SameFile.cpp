/*
 * Identity is judged by what stat() reports, with links followed, so no file is opened and a name
 * that cannot be examined matches nothing.
 */
#include "toolkit/SameFile.h"

#include <sys/stat.h>

namespace toolkit {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string inputReplacedBy(const std::string& output, const std::vector<std::string>& inputs) {
    struct stat out {};
    if (stat(output.c_str(), &out) != 0) return {};  // a new file replaces nothing
    // On a match the input's own spelling is returned, not the output's.
    for (const std::string& input : inputs) {
        struct stat in {};
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return input;
    }
    return {};
}

}  // namespace toolkit
