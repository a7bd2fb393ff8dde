#pragma once
// Reading a whole file into memory: the one way every program of ours reads a file whole (a sound, a texture,
// a stroke file, a font, a photo's bytes). Only a regular file is read, opened without waiting
// (RegularFile.h), so a named pipe or a device under a file's name is refused instead of hanging the reader.
//
// How it fails: false, `bytes` left empty, and the error says why: "No such file or directory", "Is a
// directory", "Not a regular file (a named pipe)", "it is 3 MiB long, more than the 2 MiB it may be", or the
// system's reason for a failed read. An empty file is read as no bytes (not an error: the caller decides).

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/FileError.h"

namespace toolkit {

inline constexpr std::uint64_t kAnySize = UINT64_MAX;

// `maxBytes`: a file larger than this is refused before it is read (a wrong or damaged file must not take all
// the memory there is).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, FileError* error,
                   std::uint64_t maxBytes = kAnySize);
// The same, with the error as one message naming the file (FileError::message()).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error,
                   std::uint64_t maxBytes = kAnySize);

}  // namespace toolkit
