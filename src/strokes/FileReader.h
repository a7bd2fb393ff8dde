#pragma once
// Reads a file in binary mode, piecewise with `read` (the font) or whole into the stroke block with `readAll`.
//
// How it fails (every message names the file as the person gave it, see platform/ShownPath.h):
// - `open` on a file that is missing, unreadable or not a regular file (a named pipe or a device is refused at
//   once, never waited on: toolkit/RegularFile.h) shows "Error opening file" with the path
//   and the system's reason (`Error opening file "Data/font.txt": No such file or directory`) captioned
//   "FileReader::open", posts the quit request with the error exit code and returns false; the reader then
//   has no file.
// - `read` that gets fewer elements than asked reports "Problem reading file." with the path and why; the bytes
//   that were read stay in the destination, the rest of it is left as it was. Without an open file it reports
//   "Problem reading file." alone and reads nothing.
// - `readAll` reports when no file is open (empty message), when nothing is left to read (the block is then
//   unchanged), and when the rest of the file is kStrokeBlockSize bytes or longer (then only the first
//   kStrokeBlockSize - 1 bytes are read, so nothing is ever written past the block).
// Owns its file handle; destruction closes it. Opening and reading allocate nothing; only a report does.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "strokes/Reader.h"

namespace strokes {

// The stroke block: a stroke file must be 1 to kStrokeBlockSize - 1 bytes long.
constexpr std::size_t kStrokeBlockSize = 0x100000;

class FileReader final : public Reader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Closes any file already open first. Returns whether the file is now open.
    bool open(const char* path);
    void close() override;
    void read(void* destination, std::size_t elementSize, std::size_t elementCount) override;
    // Reads from the current position to the end of the file into `block` (kStrokeBlockSize bytes); bytes of
    // the block after what was read keep their values. Returns the number of bytes read.
    std::size_t readAll(std::uint8_t* block);

    bool isOpen() const { return file_ != nullptr; }

private:
    static constexpr std::size_t kPathCapacity = 1024;  // longer paths are cut, in messages only

    std::FILE* file_ = nullptr;
    char path_[kPathCapacity] = {};  // the open file's path, for messages
};

}  // namespace strokes
