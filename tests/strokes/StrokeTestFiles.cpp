#include "StrokeTestFiles.h"



namespace strokes_test {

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
