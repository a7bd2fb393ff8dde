#include "toolkit/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace toolkit {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return nullptr;  // the system's own words say it best
    if (S_ISFIFO(mode)) return "Not a regular file (a named pipe)";
    if (S_ISCHR(mode)) return "Not a regular file (a character device)";
    if (S_ISBLK(mode)) return "Not a regular file (a block device)";
    if (S_ISSOCK(mode)) return "Not a regular file (a socket)";
    return "Not a regular file";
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

}  // namespace toolkit
