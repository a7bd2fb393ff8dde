#pragma once
// Scratch files for the strokes tests: a fresh directory per test, removed afterwards, and a way to run code
// with that directory as the working directory (playback names its files relative to it).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace strokes_test {

using ScratchDir = testing_support::ScratchDirectory;

// The 36 bytes of a file whose level-3 set holds one stroke of colour 0xFF302010 through (10, 20) and
// (30, 40), and whose other two sets are empty.
const std::vector<std::uint8_t>& exampleFileBytes();

}  // namespace strokes_test
