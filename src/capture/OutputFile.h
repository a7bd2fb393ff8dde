#pragma once
// The capture's output: a temporary file beside the target (same folder, so the final rename is atomic and
// never crosses file systems), renamed to the target only when everything succeeded, removed otherwise.
//
// How it fails: create() says why the folder cannot take the file (missing, not writable, the target is a
// folder); commit() says why the rename failed. The temporary file is removed by discard() and by the
// destructor of a file that was not committed.

#include <string>

namespace capture {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // discard() unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the empty temporary file ".<name>.XXXXXX.part" in the target's folder.
    bool create(const std::string& target, std::string* error);
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }
    // Renames the temporary file to the target (replacing an older one).
    bool commit(std::string* error);
    // Removes the temporary file.
    void discard();

private:
    std::string target_;
    std::string temporary_;
};

}  // namespace capture
