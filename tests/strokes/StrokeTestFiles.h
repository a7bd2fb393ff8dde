#pragma once
// Scratch files for the strokes tests: a fresh directory per test, removed afterwards, and a way to run code
// with that directory as the working directory (playback names its files relative to it).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace strokes_test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `bytes` to `name` inside the directory (creating subdirectories) and returns the full path.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

// The 36 bytes of a file whose level-3 set holds one stroke of colour 0xFF302010 through (10, 20) and
// (30, 40), and whose other two sets are empty.
const std::vector<std::uint8_t>& exampleFileBytes();

}  // namespace strokes_test
