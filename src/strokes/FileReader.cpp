/*
 * Wraps one stdio file and keeps the remaining count in step with it. A successful open sets the
 * count to the file's size, read and readAll bring it up to date with what arrived, and close sets
 * it to 0. A failed open also posts a quit request, while trouble in read or readAll is only
 * reported and the caller carries on with what it got.
 */
#include "strokes/FileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "display/Assertion.h"
#include "platform/QuitRequest.h"
#include "toolkit/RegularFile.h"
#include "platform/Reporter.h"
#include "platform/ShownPath.h"

namespace strokes {

namespace {

// Length of the file from its current position to its end, leaving the position where it was; -1 if unknown.
long lengthFromHere(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    // Without this seek back, the fread in readAll would start at the end of the file and get
    // nothing.
    if (std::fseek(file, here, SEEK_SET) != 0 || end < 0) return -1;
    return end - here;
}

}  // namespace

FileReader::~FileReader() { close(); }

bool FileReader::open(const char* path) {
    close();
    std::string why;
    std::FILE* file = toolkit::openRegularFile(path, &why);
    if (!file) {
        platform::reporter().show("FileReader::open",
                                  "Error opening file " + platform::quotedPath(path ? path : "") + ": " + why);
        platform::postQuitMessage(platform::ExitError);
        return false;
    }
    struct stat info {};
    fstat(fileno(file), &info);
    file_ = file;
    std::snprintf(path_, sizeof path_, "%s", path);
    setRemaining(info.st_size);
    return true;
}

void FileReader::close() {
    // file_ is null after the first close, so open and the destructor can call this again without
    // a second fclose.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    setRemaining(0);
}

void FileReader::read(void* destination, std::size_t elementSize, std::size_t elementCount) {
    // fread counts whole elements; without a file the count is 0, so a request for one or more
    // elements ends in the report below.
    const std::size_t got = file_ ? std::fread(destination, elementSize, elementCount, file_) : 0;
    if (got < elementCount) {
        if (file_) {
            // A short read has two causes, and errno is only meaningful when the stream's error
            // flag is set.
            const char* why = std::ferror(file_) ? std::strerror(errno) : "the file ends early";
            TESSARY_REPORT(("Problem reading file. " + platform::quotedPath(path_) + ": " + why).c_str());
        } else {
            TESSARY_REPORT("Problem reading file.");
        }
    }
    // got is in elements, so it is scaled to bytes: 3 elements of 4 bytes lower the count by 12.
    if (file_) setRemaining(remaining() - static_cast<std::int64_t>(got * elementSize));
}

std::size_t FileReader::readAll(std::uint8_t* block) {
    if (!file_) {
        TESSARY_REPORT("");
        return 0;
    }
    const long length = lengthFromHere(file_);
    if (length < 1) {
        const std::string where = std::ftell(file_) > 0 ? ": nothing is left after what was read" : ": it is empty";
        TESSARY_REPORT(("Nothing to read in " + platform::quotedPath(path_) + where + ".").c_str());
        return 0;
    }
    if (length >= static_cast<long>(kStrokeBlockSize)) {
        const std::string message = platform::quotedPath(path_) + " is too long: " + std::to_string(length) +
                                    " bytes to read, and at most " + std::to_string(kStrokeBlockSize - 1) +
                                    " fit; only those are read.";
        TESSARY_REPORT(message.c_str());
    }
    // With 1048576 bytes left, 1048575 are read and the remaining count becomes 1.
    const std::size_t wanted =
        length >= static_cast<long>(kStrokeBlockSize) ? kStrokeBlockSize - 1 : static_cast<std::size_t>(length);
    const std::size_t got = std::fread(block, 1, wanted, file_);
    setRemaining(length - static_cast<long>(got));
    return got;
}

}  // namespace strokes
