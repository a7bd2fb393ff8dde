/*
 * Builds font bytes from lines, loads them into a writer from memory, counts the font source's
 * reports and prepares a temporary working directory.
 */
#include "FontFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "strokes/MemoryReader.h"

namespace font_test {

std::string crlf(std::initializer_list<const char*> lines) {
    std::string bytes;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

int loadBytes(font::StrokeFontWriter& writer, const std::string& bytes) {
    strokes::MemoryReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    writer.load(reader);
    return reader.position();
}

std::size_t fontReports(const testing_support::RecordingReporter& reporter) {
    std::size_t n = 0;
    for (const auto& report : reporter.reports())
        if (report.caption == "Assert" && report.text.find("File : font/StrokeFontWriter.cpp") != std::string::npos)
            ++n;
    return n;
}

// scratch_ is declared before cwd_, so the directory exists when cwd_ enters it, and cwd_ is
// destroyed first, before the directory's own object goes.
ScratchDirectory::ScratchDirectory() : cwd_(scratch_.path()) {
    std::filesystem::create_directory(scratch_.path() / "Data");
}

ScratchDirectory::~ScratchDirectory() = default;

void ScratchDirectory::writeFont(const std::string& bytes) const { scratch_.writeText("Data/font.txt", bytes); }

}  // namespace font_test
