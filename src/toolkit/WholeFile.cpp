/*
 * Reads a descriptor to its end in chunks and applies the size limit twice: to the size fstat()
 * gives for a regular file, then to the bytes really read. Failures go through fail(), which
 * empties the buffer and fills in the error. The overload with a string error calls the FileError
 * one and turns its failure into a message.
 */
#include "toolkit/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace toolkit {

namespace {

std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // Only exact multiples are shown in MiB: 268435456 gives "256 MiB", while 1500000 gives
    // "1500000 bytes".
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string systemReason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

bool fail(FileError* error, const std::string& path, std::string why, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    *error = {path, std::move(why)};
    return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, FileError* error,
                   std::uint64_t maxBytes) {
    bytes->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, path, systemReason("cannot open it"), bytes);
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            close(fd);
            return fail(error, path, "it is a folder, not a file", bytes);
        }
        if (S_ISREG(st.st_mode)) {
            if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
                close(fd);
                return fail(error, path, "it is larger than " + sizeText(maxBytes), bytes);
            }
            // Saves regrowing the buffer; its size stays 0, so the limit check below counts only
            // bytes that were read.
            bytes->reserve(static_cast<std::size_t>(st.st_size));
        }
    }
    // Read until the end whatever the size said: a pipe or a file that grows has no size worth trusting.
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Built before close(), which may overwrite errno.
            const std::string why = systemReason("cannot read it");
            close(fd);
            return fail(error, path, why, bytes);
        }
        if (n == 0) break;
        // Tested before the chunk is added, so the buffer never holds more than maxBytes; exactly
        // maxBytes still passes.
        if (bytes->size() + static_cast<std::uint64_t>(n) > maxBytes) {
            close(fd);
            return fail(error, path, "it is larger than " + sizeText(maxBytes), bytes);
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    close(fd);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error,
                   std::uint64_t maxBytes) {
    FileError failure;
    if (readWholeFile(path, bytes, &failure, maxBytes)) return true;
    *error = failure.message();
    return false;
}

}  // namespace toolkit
