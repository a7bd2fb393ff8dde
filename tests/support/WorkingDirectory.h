#pragma once
// Changes the working directory for the object's life and goes back afterwards. The player names its assets
// relative to the working directory ("Data//font.txt"), so tests that load real files run inside a folder
// that holds a Data/ of their own. Throws std::filesystem::filesystem_error when the folder cannot be entered.

#include <filesystem>

namespace testing_support {

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace testing_support
