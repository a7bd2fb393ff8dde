/*
 * Walks the input in fractional steps and blends the two neighbouring frames, with the output
 * length settled first by resampledLength.
 */
#include "sound/Resampler.h"

#include <cstdint>

namespace sound {

size_t resampledLength(size_t frames, int fromRate, int toRate) {
    if (frames == 0) return 0;
    // Fits in 64 bits: frames stays below MaxSoundFrames and rates below 10^6.
    const uint64_t n = static_cast<uint64_t>(frames) * static_cast<uint64_t>(toRate);
    // Half the divisor is added so the division rounds to nearest: 3 frames from 48000 to 44100 Hz
    // are 2.76, giving 3.
    const size_t rounded = static_cast<size_t>((n + static_cast<uint64_t>(fromRate) / 2) /
                                               static_cast<uint64_t>(fromRate));
    return rounded == 0 ? 1 : rounded;
}

std::vector<float> resampleStereo(const std::vector<float>& stereo, int fromRate, int toRate) {
    const size_t inFrames = stereo.size() / 2;
    const size_t outFrames = resampledLength(inFrames, fromRate, toRate);
    std::vector<float> out(outFrames * 2);
    if (outFrames == 0) return out;
    const uint64_t from = static_cast<uint64_t>(fromRate);
    const uint64_t to = static_cast<uint64_t>(toRate);
    // Position j * from / to as whole part `index` and remainder `rest` (over `to`), stepped without division.
    uint64_t index = 0;
    uint64_t rest = 0;
    const uint64_t stepWhole = from / to;
    const uint64_t stepRest = from % to;
    const float scale = 1.0f / static_cast<float>(to);
    for (size_t j = 0; j < outFrames; ++j) {
        // Past the end both indices land on the last frame, so the blend returns it unchanged.
        const size_t a = index < inFrames ? index : inFrames - 1;
        const size_t b = index + 1 < inFrames ? index + 1 : inFrames - 1;
        const float t = static_cast<float>(rest) * scale;
        out[j * 2] = stereo[a * 2] + (stereo[b * 2] - stereo[a * 2]) * t;
        out[j * 2 + 1] = stereo[a * 2 + 1] + (stereo[b * 2 + 1] - stereo[a * 2 + 1]) * t;
        index += stepWhole;
        rest += stepRest;
        // One subtraction is enough, as rest and stepRest are both below `to`. From 48000 to 44100
        // the remainder grows by 3900; the twelfth step makes it 46800, which becomes 2700 and
        // moves index to 13.
        if (rest >= to) {
            rest -= to;
            ++index;
        }
    }
    return out;
}

}  // namespace sound
