#include "toolkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "toolkit/WriteAll.h"

namespace toolkit {

namespace {

std::string systemError() { return std::strerror(errno); }

// The process's umask, read without changing it: umask() can only be read by setting it, and setting it, even
// for a moment, would give files made meanwhile by other threads the wrong permissions.
mode_t currentUmask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        return static_cast<mode_t>(022);  // the usual one, where /proc says nothing
    }();
    return mask;
}

// The folder `path` is in, as open() takes it.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// After a rename the folder's entry is on disk only once the folder is; a failure here loses nothing that the
// rename has not already made visible, so it is not reported.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::create(const std::string& target, FileError* error) {
    discard();
    target_ = target;
    if (target.empty()) {
        *error = failure("no file name given");
        return false;
    }
    struct stat st {};
    if (target.back() == '/' || (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        *error = failure("it is a folder, not a file name");
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string path = prefix + "." + name + ".XXXXXX.part";
    // Not inherited by child processes: capture's encoder must not hold the file open.
    const int fd = mkostemps(path.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        *error = failure("cannot write in the folder '" + folderOf(target) + "': " + systemError());
        return false;
    }
    // mkstemp makes the file private; what it becomes is an ordinary file.
    fchmod(fd, 0666 & ~currentUmask());
    fd_ = fd;
    temporary_ = path;
    return true;
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes, FileError* error) {
    if (fd_ < 0) {
        *error = failure("there is no file to write");
        return false;
    }
    if (!writeAll(fd_, bytes.data(), bytes.size())) {
        *error = failure("cannot write it: " + systemError());
        return false;
    }
    return true;
}

bool AtomicFile::commit(FileError* error) {
    if (temporary_.empty()) {
        *error = failure("there is no file to keep");
        return false;
    }
    // The bytes may have come through our descriptor or from another process by the path: flush the file the
    // path names now.
    bool flushed = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    if (flushed) {
        const int fd = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        flushed = fd >= 0 && fsync(fd) == 0;
        if (fd >= 0) close(fd);
    }
    if (!flushed) {
        *error = failure("cannot write it: " + systemError());
        discard();
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        *error = failure("cannot rename '" + temporary_ + "' over it: " + systemError());
        discard();
        return false;
    }
    syncFolder(folderOf(target_));
    temporary_.clear();
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error) {
    AtomicFile file;
    return file.create(path, error) && file.write(bytes, error) && file.commit(error);
}

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    FileError failure;
    if (writeFileAtomically(path, bytes, &failure)) return true;
    *error = failure.message();
    return false;
}

bool writeTextAtomically(const std::string& path, std::string_view text, std::string* error) {
    return writeFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace toolkit
