#pragma once
// A small deterministic random generator (splitmix64) for the tools' own random choices: seeded with a constant,
// it gives the same numbers every run, whatever ran before it and on whichever thread, so the same sources give
// the same bytes. Not the player's random source (surfaces/RandomSource.h), whose sequence the production
// relies on.

#include <cstdint>

namespace toolkit {

class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double signedUnit() { return uniform() * 2.0 - 1.0; }  // [-1, 1)
    // [0, 1) in 24 bits, as a float: what the painter's choices are made of.
    float uniformFloat() { return static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    std::uint64_t state_;
};

}  // namespace toolkit
