#pragma once
// Whether two names are one file: the same device and inode, however it is named (a symbolic link, a hard
// link, "./a" and "a"). The tools use it to refuse an output that would replace one of their own inputs.

#include <string>
#include <vector>

namespace toolkit {

// True when both names exist and are the same file (links followed). A name that does not exist is no file.
bool sameFile(const std::string& a, const std::string& b);

// The first of `inputs` that writing `output` would replace, or "" when none.
std::string inputReplacedBy(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace toolkit
