#pragma once
// Opening a file that should hold data (a texture, a sound, a stroke file, the font) without ever waiting on it.
// A plain open() of a named pipe with no writer blocks forever, and reading a device never ends; a Data folder
// where such a thing stands under an asset's name would hang the player before its first frame. So the file is
// opened without blocking, its descriptor (not its name, which could change meanwhile) is asked what it is, and
// anything but a regular file is refused.
//
// How it fails: null with `why` set to the system's reason ("No such file or directory", "Is a directory") or
// "Not a regular file (a named pipe)" and the like; `why` never names the file, the caller does. Reading a
// whole file this way is toolkit::readWholeFile (WholeFile.h).
//
// What it does not do: decide where the file is (paths are taken as given).

#include <cstdio>
#include <string>

namespace toolkit {

// The file at `path` opened for reading in binary mode at its start, or null with `why` set. The caller closes
// it (std::fclose).
std::FILE* openRegularFile(const char* path, std::string* why);

}  // namespace toolkit
