#pragma once
// The one sequence of pseudo-random numbers of the whole program. state = state * 214013 + 2531011 (mod 2^32);
// each draw returns (state >> 16) & 0x7FFF, 0 to 32767. The state starts at 1 and is never reseeded, so every
// run draws the same numbers, and the order of draws (fixed by each drawing routine) fixes every picture.
// Brush jitter, stroke text, the title scene all draw from it.

#include <cstdint>

namespace surfaces {

struct RandomSource {
    std::uint32_t state = 1;

    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
};

// The program's one source.
RandomSource& randomSource();

// One draw r, then ((r & 0x7FFD) - 16372) * (the float nearest 1/16372), in double, rounded to float:
// -1.0 to +1.0012827, unevenly spaced (the mask clears bit 1).
float signedRandom(RandomSource& source = randomSource());

}  // namespace surfaces
