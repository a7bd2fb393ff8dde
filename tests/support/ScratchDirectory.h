#pragma once
// A fresh, empty directory under the system's temporary folder, removed with everything in it when the object
// goes. Tests write the files they need into it (stroke files, fonts, a whole Data/ folder).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ScratchDirectory {
public:
    ScratchDirectory();  // throws std::runtime_error when no directory can be made
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `bytes` to `name` inside the directory (making subdirectories) and returns the full path.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string writeText(const std::string& name, const std::string& bytes) const;
    // Makes a named pipe (with no writer) at `name`, where an asset is expected, and returns the full path.
    std::string fifo(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
