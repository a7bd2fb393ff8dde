/*
 * Saves the current directory before entering the new one, and restores it on destruction,
 * ignoring any error.
 */
#include "support/WorkingDirectory.h"

namespace testing_support {

WorkingDirectory::WorkingDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace testing_support
