/*
 * Holds the shared generator as a function-local static, built on the first call, and maps draws
 * to signed floats.
 */
#include "surfaces/RandomSource.h"

namespace surfaces {

RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

float signedRandom(RandomSource& source) {
    const int r = source.next();
    constexpr float kInverse16372 = 6.107989611336961e-05f;
    return static_cast<float>(static_cast<double>((r & 0x7FFD) - 16372) * static_cast<double>(kInverse16372));
}

}  // namespace surfaces
