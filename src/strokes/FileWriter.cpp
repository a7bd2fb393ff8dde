/*
 * Replaces a file in one step by filling a temporary one, forcing it to disk, setting its
 * permissions and renaming it over the target; a failure after creation removes the temporary
 * file.
 */
#include "strokes/FileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace strokes {

namespace {

std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::string temp = path + ".XXXXXX";
    // mkstemp swaps the X's for a unique suffix inside temp itself, so the later steps use the
    // real name.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = systemError("cannot create a temporary file for", path);
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        *error = systemError("cannot write", temp);
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose runs even after a failed write, to release the descriptor, and its own failure counts
    // too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        *error = systemError("cannot write", temp);
        std::remove(temp.c_str());
        return false;
    }
    // mkstemp makes the file readable by its owner only; a data file should read like any other.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, hence the immediate restore; a mask of 022 gives
    // the file 0644.
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = systemError("cannot rename the temporary file to", path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace strokes
