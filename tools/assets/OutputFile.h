#pragma once
// Writing a finished output: the bytes go to a temporary file beside the target, which is renamed over it only
// when everything was written, so an interrupted build never leaves a half-written asset under its real name.

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// False with `error` naming the file and the cause; the target is then untouched.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);
bool writeTextAtomically(const std::string& path, const std::string& text, std::string* error);
// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

}  // namespace assets
