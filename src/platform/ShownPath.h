#pragma once
// Paths as a person should read them in messages. The player moves into the folder given with --data and reads
// its files there under the names it always uses ("Data//font.txt"); a message, though, should name the file as
// the person would find it from where they started: "<the --data folder as they typed it>/Data/font.txt",
// without the doubled slash.
//
// What it does not do: touch the file system or make paths absolute; it only spells paths for messages.

#include <string>
#include <string_view>

namespace platform {

// The folder given with --data, as typed (empty: none given, the files are relative to the working directory).
// Set once by the player before anything is read.
void setDataFolderAsGiven(std::string folder);
// `path` as the person gave it: relative paths are put under the --data folder, and runs of slashes become one.
// Absolute paths keep their place.
std::string shownPath(std::string_view path);
// shownPath in double quotes, as messages name files: "prod/Data/font.txt".
std::string quotedPath(std::string_view path);

}  // namespace platform
