#pragma once
// Opening a file that should hold data (a texture, a sound, a stroke file, the font) without ever waiting on it.
// A plain open() of a named pipe with no writer blocks forever, and reading a device never ends; a Data folder
// where such a thing stands under an asset's name would hang the player before its first frame. So the file is
// opened without blocking, its descriptor (not its name, which could change meanwhile) is asked what it is, and
// anything but a regular file is refused.
//
// How it fails: null (or false) with `why` set to the system's reason ("No such file or directory", "Is a
// directory") or "Not a regular file (a named pipe)" and the like; `why` never names the file, the caller does.
// The reads refuse a file longer than the caller's limit before reading any of it.
//
// What it does not do: decide where the file is (paths are taken as given) or keep the file open.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The file at `path` opened for reading in binary mode at its start, or null with `why` set.
std::FILE* openRegularFile(const char* path, std::string* why);

// The whole of the file at `path` in `bytes` (replaced), or false with `why` set (also when the file holds more
// than `maxBytes` bytes: then nothing is read, and `why` gives both sizes).
bool readRegularFile(const char* path, std::uint64_t maxBytes, std::vector<std::uint8_t>* bytes, std::string* why);

}  // namespace platform
