#pragma once
// The sounds the builder synthesises itself (no samples, no external program): the deep impact of the title
// finale, the brush taps, the nature background of the closing sequence, and the rustle layered into the
// rustling loop. Each takes a seed, so each is the same every build.

#include <cstdint>

#include "Dsp.h"

namespace assets {

Audio makeImpact(std::uint64_t seed);                     // "exp": a deep hit with a long rumbling tail
Audio makeBrushTaps(std::uint64_t seed, int taps, double seconds);  // "naputus": dabs of a brush on canvas
Audio makeNature(std::uint64_t seed, double seconds);     // "nature_1": wind, birds, a brook
// Soft rustling noise, one seamless period of `seconds` (its slow swells repeat with the period).
Audio makeRustleLoop(std::uint64_t seed, double seconds);

}  // namespace assets
