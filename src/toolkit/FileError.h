#pragma once
// What went wrong with a file, in two parts, so that every caller can say it its own way: the tools print
// message() ("out/a.png: cannot write in the folder 'out': Permission denied"); the player's sound shows the
// reason after the sound's own name.

#include <string>

namespace toolkit {

struct FileError {
    std::string path;  // the file the operation was about; empty when none was given
    std::string why;   // in words that follow the file's name: "cannot open it (No such file or directory)"

    std::string message() const { return path.empty() ? why : path + ": " + why; }
};

}  // namespace toolkit
