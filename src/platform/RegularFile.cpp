#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return nullptr;  // the system's own words say it best
    if (S_ISFIFO(mode)) return "Not a regular file (a named pipe)";
    if (S_ISCHR(mode)) return "Not a regular file (a character device)";
    if (S_ISBLK(mode)) return "Not a regular file (a block device)";
    if (S_ISSOCK(mode)) return "Not a regular file (a socket)";
    return "Not a regular file";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string sizeInWords(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::FILE* openRegularFile(const char* path, std::string* why) {
    if (!path || !*path) {
        *why = "no file name";
        return nullptr;
    }
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer; for a regular file it
    // changes nothing, and it is cleared below anyway before anything is read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        const char* kind = kindOf(info.st_mode);
        *why = kind ? kind : std::strerror(EISDIR);
        ::close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        *why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool readRegularFile(const char* path, std::uint64_t maxBytes, std::vector<std::uint8_t>* bytes, std::string* why) {
    bytes->clear();
    const std::unique_ptr<std::FILE, FileCloser> file(openRegularFile(path, why));
    if (!file) return false;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        *why = "it is " + sizeInWords(size) + " long, more than the " + sizeInWords(maxBytes) + " accepted";
        return false;
    }
    // The file as long as it was when it was opened: bytes added meanwhile are not read, and a file cut
    // meanwhile gives what is left.
    bytes->resize(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes->data(), 1, bytes->size(), file.get());
    if (std::ferror(file.get())) {
        *why = std::strerror(errno);
        bytes->clear();
        return false;
    }
    bytes->resize(got);
    return true;
}

}  // namespace platform
