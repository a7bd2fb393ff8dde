/*
 * Gives a test a directory of its own: mkdtemp makes it under a unique name, the writers put files
 * or pipes below it, and the destructor deletes the whole tree.
 */
#include "support/ScratchDirectory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace testing_support {

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in the string itself, so pattern holds the real name
    // only after this call and path_ is set from it afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload does not throw on a failed removal, as suits a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return writeText(name, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchDirectory::writeText(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path full = path_ / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

std::string ScratchDirectory::fifo(const std::string& name) const {
    const std::filesystem::path full = path_ / name;
    std::filesystem::create_directories(full.parent_path());
    // mkfifo fails when the name exists, so an earlier entry goes first.
    std::filesystem::remove(full);
    if (mkfifo(full.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + full.string());
    return full.string();
}

}  // namespace testing_support
