#include "toolkit/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>
#include <utility>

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

// The folder part and the name part of `path` ("" and `path` when it has no slash).
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// What a file that is neither regular nor a folder nor a link is, in words.
std::string specialKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Links followed at most, as the system itself does (its SYMLOOP_MAX).
constexpr int kMaxLinks = 40;

// Where writing to `target` lands: the target itself, or the end of its chain of symbolic links (a link that
// leads nowhere yet names the file to make). False, with why, for a folder or a special file. A target that
// cannot be looked at (a missing folder, no permission) is left for making the temporary file to name.
bool resolveDestination(const std::string& target, std::string* destination, std::string* why) {
    std::string path = target;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
            *destination = path;
            return true;
        }
        const std::string it = hops == 0 ? "it is " : "it leads to '" + path + "', ";
        if (S_ISDIR(st.st_mode)) {
            *why = hops == 0 ? "it is a folder, not a file name" : it + "a folder, not a file name";
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            *why = it + specialKind(st.st_mode) + ", not a regular file: refused, it is left as it is";
            return false;
        }
        if (hops == kMaxLinks) {
            *why = "its symbolic links lead round in circles";
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) {
            *why = "cannot follow the symbolic link '" + path + "': " + systemError();
            return false;
        }
        const std::string next(link, static_cast<std::size_t>(n));
        path = next[0] == '/' ? next : splitPath(path).first + next;  // relative to the link's own folder
    }
}

// Whether `entry` is the name of one of the temporary files create() makes for `name`: ".<name>.XXXXXX.part",
// the X's being what mkstemp puts there.
bool isTemporaryOf(std::string_view entry, std::string_view name) {
    constexpr std::string_view kSuffix = ".part";
    constexpr std::size_t kRandom = 6;
    if (entry.size() != 1 + name.size() + 1 + kRandom + kSuffix.size()) return false;
    if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.') return false;
    const std::string_view random = entry.substr(2 + name.size(), kRandom);
    for (const char c : random)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return entry.substr(entry.size() - kSuffix.size()) == kSuffix;
}

// Removes the leftovers of killed runs that wrote `name` in `folder` (see the header): only our own temporary
// files of that name, owned by this user, unchanged for kStaleTemporarySeconds and locked by nobody. Failing
// to look or to remove is not an error: the leftovers then stay, as they would have without this.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name)) continue;
        struct stat named {};
        if (fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != geteuid() || now - named.st_mtime < kStaleTemporarySeconds)
            continue;
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // A writer that is alive holds its lock; the name must still be the file that was looked at.
        if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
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
    if (target.back() == '/') {
        *error = failure("it is a folder, not a file name");
        return false;
    }
    std::string why;
    if (!resolveDestination(target, &destination_, &why)) {
        *error = failure(why);
        return false;
    }
    const auto [prefix, name] = splitPath(destination_);
    removeStaleTemporaries(folderOf(destination_), name);
    std::string path = prefix + "." + name + ".XXXXXX.part";
    // Not inherited by child processes: capture's encoder must not hold the file open.
    const int fd = mkostemps(path.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        *error = failure("cannot write in the folder '" + folderOf(destination_) + "': " + systemError());
        return false;
    }
    // Held while the file is ours: the sign to removeStaleTemporaries() that it is no leftover.
    flock(fd, LOCK_EX | LOCK_NB);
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
    // Checked again: what was a regular file (or nothing) at create() may have been replaced since.
    struct stat st {};
    if (lstat(destination_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        *error = failure((destination_ == target_ ? std::string("it is ") : "it leads to '" + destination_ + "', ") +
                         (S_ISDIR(st.st_mode) ? std::string("a folder") : specialKind(st.st_mode)) +
                         " now, not a regular file: refused, it is left as it is");
        discard();
        return false;
    }
    if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        *error = failure("cannot rename '" + temporary_ + "' over it: " + systemError());
        discard();
        return false;
    }
    syncFolder(folderOf(destination_));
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
