#pragma once
// The asset builder's own deterministic random numbers (splitmix64): every recipe seeds its own generator with a
// constant, so the same sources always give the same bytes, whatever else was built before.

#include <cstdint>

namespace assets {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double signedUnit() { return uniform() * 2.0 - 1.0; }  // [-1, 1)

private:
    std::uint64_t state_;
};

}  // namespace assets
