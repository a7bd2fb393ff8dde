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

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path().string()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-font-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::create_directory(std::filesystem::path(path_) / "Data");
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::writeFont(const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(path_) / "Data" / "font.txt", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace font_test
