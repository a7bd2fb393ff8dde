/*
 * Hands a finished capture over in two stages: the bytes go to a hidden sibling file, and a rename
 * gives it the target's name. The stages share temporary_: create() sets it, commit() and
 * discard() empty it, and empty means that there is nothing to keep or remove. The caller writes
 * to the temporary path between create() and commit().
 */
#include "capture/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace capture {

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& target, std::string* error) {
    // A second create() on the same object would otherwise leave the earlier temporary file
    // behind.
    discard();
    if (target.empty()) {
        *error = "no file name given";
        return false;
    }
    struct stat st {};
    // The trailing slash is tested by itself because stat() fails for a folder that does not exist
    // yet.
    if (target.back() == '/' || (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        *error = "'" + target + "' is a folder, not a file name";
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string pattern = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." + name +
                                ".XXXXXX.part";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    // The 5 is the length of ".part": mkstemps replaces the six X's in front of that suffix.
    const int fd = mkstemps(path.data(), 5);
    if (fd < 0) {
        *error = "cannot write in the folder '" + folder + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the video is an ordinary file, readable as the user's umask says.
    const mode_t mask = umask(0);
    // umask() can be read only by setting it, so the old value goes straight back. With a mask of
    // 022 the file gets 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    target_ = target;
    temporary_ = path.data();
    return true;
}

bool OutputFile::commit(std::string* error) {
    if (temporary_.empty()) {
        *error = "there is no file to keep";
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        *error = "cannot rename '" + temporary_ + "' to '" + target_ + "': " + std::strerror(errno);
        discard();
        return false;
    }
    // Forgetting the name keeps the destructor from unlinking anything after a successful rename.
    temporary_.clear();
    return true;
}

void OutputFile::discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace capture
