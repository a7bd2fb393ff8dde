#pragma once
// Helpers of the font tests: fonts built from bytes (through a MemoryReader, as the fuzz target does) and a
// scratch working directory holding "Data/font.txt" for the tests of the real file path.

#include <string>

#include "font/StrokeFontWriter.h"
#include "support/RecordingReporter.h"
#include "support/ScratchDirectory.h"
#include "support/WorkingDirectory.h"

namespace font_test {

// Font lines joined with CR LF after every one.
std::string crlf(std::initializer_list<const char*> lines);

// Loads `bytes` into `writer` through a MemoryReader; returns how many bytes were read. (The memory reader
// reports the read of a block's last byte; count the font's own reports with fontReports.)
int loadBytes(font::StrokeFontWriter& writer, const std::string& bytes);

// Assertion reports made by the font's own source file.
std::size_t fontReports(const testing_support::RecordingReporter& reporter);

// A fresh directory made the working directory for the object's life, with a Data/ folder in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes Data/font.txt with exactly these bytes.
    void writeFont(const std::string& bytes) const;

private:
    testing_support::ScratchDirectory scratch_;
    testing_support::WorkingDirectory cwd_;
};

}  // namespace font_test
