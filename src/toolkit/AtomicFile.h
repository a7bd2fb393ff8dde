#pragma once
// A file that appears whole or not at all. The bytes go to a temporary file beside the target (same folder, so
// the final rename never crosses file systems and is atomic), which is flushed to disk and renamed over the
// target only when everything was written; an older target stays as it was until then. The temporary file is
// named ".<name>.XXXXXX.part" and is an ordinary file (readable as the user's umask says), since it becomes the
// target.
//
// What it replaces: only a regular file. A target that is a symbolic link is written through: the new file
// replaces the file the link leads to (the temporary file goes beside that one) and the link stays a link, as
// a shell's '>' would have it. A target that is (or leads to) a named pipe, a device or a socket is refused,
// at create() and again just before the rename: renaming a file over /dev/null or over someone's FIFO would
// replace the special file itself.
//
// Leftovers: while a temporary file exists its AtomicFile holds a lock on it (flock). A program killed
// outright (SIGKILL, a power cut) cannot remove its temporary file; the next create() for the same target
// removes those of its own temporary files that nobody holds locked, that belong to this user and that have
// not changed for kStaleTemporarySeconds. Nothing else in the folder is touched.
//
// Two ways to use it: writeFileAtomically() for bytes in memory; an AtomicFile when the bytes are written by
// someone else (capture hands temporaryPath() to ffmpeg) or piece by piece with write().
//
// How it fails: every step returns false with a FileError naming the target: "no file name given", "it is a
// folder, not a file name", "cannot write in the folder 'out': Permission denied", "cannot write it: No space
// left on device", "cannot rename '.a.png.Xy12zq.part' over it: ...", "it is a named pipe (FIFO), not a
// regular file: refused, it is left as it is", "it leads to '/dev/null', a character device, not a regular
// file: ...". After a failure nothing is left behind: the temporary file is removed, and so is the one of an
// AtomicFile destroyed before commit().
//
// Threads: separate AtomicFiles may be used from separate threads, even in one folder.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/FileError.h"

namespace toolkit {

// A temporary file unchanged for this long, and locked by nobody, is a leftover of a killed run. Far longer
// than any writer of ours goes without writing (a capture's encoder writes many times a second).
inline constexpr long kStaleTemporarySeconds = 10 * 60;

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discard() unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the empty temporary file beside `target` (beside the file it leads to, for a symbolic link); the
    // folder must exist. False for a target that is not a regular file.
    bool create(const std::string& target, FileError* error);
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }  // as given
    const std::string& destination() const { return destination_; }  // what the rename replaces
    // Appends to the temporary file.
    bool write(std::span<const std::uint8_t> bytes, FileError* error);
    // Flushes the temporary file to disk (whoever wrote it) and renames it over the target. False (and the
    // temporary file removed) when the target has meanwhile become something other than a regular file.
    bool commit(FileError* error);
    // Removes the temporary file.
    void discard();

private:
    FileError failure(std::string why) const { return {target_, std::move(why)}; }
    std::string target_;
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
};

// `bytes` as the whole content of `path`, by way of an AtomicFile.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error);
// The same, with the error as one message naming the file (FileError::message()).
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error);
bool writeTextAtomically(const std::string& path, std::string_view text, std::string* error);

}  // namespace toolkit
