#pragma once
// Reading a whole file into memory.
//
// How it fails: false, `bytes` left empty, and the error says why: "cannot open it (No such file or
// directory)", "it is a folder, not a file", "cannot read it (Input/output error)", "it is larger than
// 256 MiB". An empty file is read as no bytes (not an error: the caller decides).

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
