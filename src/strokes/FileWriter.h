#pragma once
// Writing a whole file so that it is never seen half-written: the bytes go to a temporary file beside `path`
// (same folder, so the rename cannot cross file systems), are flushed to disk, and the temporary file is renamed
// over `path` only when complete. The tools write their stroke files and pictures this way.
//
// How it fails: false with a message naming the file and the system's reason; `path` is then untouched and the
// temporary file removed.

#include <cstdint>
#include <string>
#include <vector>

namespace strokes {

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace strokes
