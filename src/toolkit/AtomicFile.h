#pragma once
// A file that appears whole or not at all. The bytes go to a temporary file beside the target (same folder, so
// the final rename never crosses file systems and is atomic), which is flushed to disk and renamed over the
// target only when everything was written; an older target stays as it was until then. The temporary file is
// named ".<name>.XXXXXX.part" and is an ordinary file (readable as the user's umask says), since it becomes the
// target.
//
// Two ways to use it: writeFileAtomically() for bytes in memory; an AtomicFile when the bytes are written by
// someone else (capture hands temporaryPath() to ffmpeg) or piece by piece with write().
//
// How it fails: every step returns false with a FileError naming the target: "no file name given", "it is a
// folder, not a file name", "cannot write in the folder 'out': Permission denied", "cannot write it: No space
// left on device", "cannot rename '.a.png.Xy12zq.part' over it: ...". After a failure nothing is left behind:
// the temporary file is removed, and so is the one of an AtomicFile destroyed before commit().
//
// Threads: separate AtomicFiles may be used from separate threads, even in one folder.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/FileError.h"

namespace toolkit {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discard() unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the empty temporary file beside `target`; the folder must exist.
    bool create(const std::string& target, FileError* error);
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }
    // Appends to the temporary file.
    bool write(std::span<const std::uint8_t> bytes, FileError* error);
    // Flushes the temporary file to disk (whoever wrote it) and renames it over the target.
    bool commit(FileError* error);
    // Removes the temporary file.
    void discard();

private:
    FileError failure(std::string why) const { return {target_, std::move(why)}; }
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// `bytes` as the whole content of `path`, by way of an AtomicFile.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, FileError* error);
// The same, with the error as one message naming the file (FileError::message()).
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error);
bool writeTextAtomically(const std::string& path, std::string_view text, std::string* error);

}  // namespace toolkit
