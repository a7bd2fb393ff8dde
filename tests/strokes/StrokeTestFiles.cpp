#include "StrokeTestFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace strokes_test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-strokes-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path full = path_ / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

const std::vector<std::uint8_t>& exampleFileBytes() {
    static const std::vector<std::uint8_t> bytes = {
        0x01, 0x00, 0x00, 0x00,                          // level 3: one stroke
        0x02, 0x00, 0x00, 0x00,                          // two points
        0x10, 0x20, 0x30, 0xFF,                          // blue, green, red, alpha
        0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41,  // (10, 20)
        0x00, 0x00, 0xF0, 0x41, 0x00, 0x00, 0x20, 0x42,  // (30, 40)
        0x00, 0x00, 0x00, 0x00,                          // level 2: none
        0x00, 0x00, 0x00, 0x00,                          // level 1: none
    };
    return bytes;
}

}  // namespace strokes_test
