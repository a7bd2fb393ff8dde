/*
 * Whole-file input and output for the build. Text is copied into a byte vector and takes the same
 * path as binary output, so both get the same handling of errors and temporaries.
 */
#include "OutputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace assets {

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    // The process id keeps two builds running at once from writing into the same temporary.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    // A failure here is dropped because fopen then fails in the missing directory and reports it.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    // The order matters: fclose flushes the last buffered bytes and can fail itself, so the rename
    // runs only after both succeeded.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool writeTextAtomically(const std::string& path, const std::string& text, std::string* error) {
    return writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace assets
