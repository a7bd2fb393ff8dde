#include "strokes/FileReader.h"

#include <sys/stat.h>

#include "display/Assertion.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"

namespace strokes {

namespace {

// Length of the file from its current position to its end, leaving the position where it was; -1 if unknown.
long lengthFromHere(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < 0) return -1;
    return end - here;
}

}  // namespace

FileReader::~FileReader() { close(); }

bool FileReader::open(const char* path) {
    close();
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    struct stat info {};
    // A directory opens fine on Linux but reads nothing; treat it, and any other non-file, as missing.
    if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        platform::reporter().show("FileReader::open", "Error opening file");
        platform::postQuitMessage(platform::ExitError);
        return false;
    }
    file_ = file;
    setRemaining(info.st_size);
    return true;
}

void FileReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    setRemaining(0);
}

void FileReader::read(void* destination, std::size_t elementSize, std::size_t elementCount) {
    const std::size_t got = file_ ? std::fread(destination, elementSize, elementCount, file_) : 0;
    if (got < elementCount) TESSARY_REPORT("Problem reading file.");
    if (file_) setRemaining(remaining() - static_cast<std::int64_t>(got * elementSize));
}

std::size_t FileReader::readAll(std::uint8_t* block) {
    if (!file_) {
        TESSARY_REPORT("");
        return 0;
    }
    const long length = lengthFromHere(file_);
    if (length < 1) TESSARY_REPORT("");
    if (length >= static_cast<long>(kStrokeBlockSize)) TESSARY_REPORT("");
    if (length < 1) return 0;

    const std::size_t wanted =
        length >= static_cast<long>(kStrokeBlockSize) ? kStrokeBlockSize - 1 : static_cast<std::size_t>(length);
    const std::size_t got = std::fread(block, 1, wanted, file_);
    setRemaining(length - static_cast<long>(got));
    return got;
}

}  // namespace strokes
