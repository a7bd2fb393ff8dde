/*
 * Makes smooth random patterns from seeded grids of values. `NoiseField` blends the four grid
 * values around a point and repeats at the grid's edges; `FractalNoise` adds several such fields,
 * each with half the cell size and half the weight of the one before.
 */
#include "NoiseField.h"

#include <algorithm>
#include <cmath>

#include "toolkit/SplitMix.h"

namespace assets {

NoiseField::NoiseField(int cellsX, int cellsY, std::uint64_t seed)
    : cellsX_(std::max(1, cellsX)), cellsY_(std::max(1, cellsY)),
      values_(static_cast<std::size_t>(cellsX_) * cellsY_) {
    toolkit::SplitMix random(seed);
    for (double& v : values_) v = random.signedUnit();
}

double NoiseField::at(double u, double v) const {
    const double fu = std::floor(u), fv = std::floor(v);
    const double tu = u - fu, tv = v - fv;
    // Smoothstep flattens the blend at each grid value, so no creases show at cell borders: 0.25
    // becomes 0.15625.
    const double su = tu * tu * (3.0 - 2.0 * tu), sv = tv * tv * (3.0 - 2.0 * tv);
    // C++ remainders keep the sign, hence the second step: for n = 5, -1 becomes 4.
    auto wrap = [](long i, int n) { return static_cast<std::size_t>(((i % n) + n) % n); };
    const long iu = static_cast<long>(fu), iv = static_cast<long>(fv);
    auto value = [&](long x, long y) { return values_[wrap(y, cellsY_) * cellsX_ + wrap(x, cellsX_)]; };
    const double top = value(iu, iv) + (value(iu + 1, iv) - value(iu, iv)) * su;
    const double bottom = value(iu, iv + 1) + (value(iu + 1, iv + 1) - value(iu, iv + 1)) * su;
    return top + (bottom - top) * sv;
}

FractalNoise::FractalNoise(int width, int height, double coarsestCell, int octaves, std::uint64_t seed) {
    double cell = coarsestCell, weight = 1.0, total = 0.0;
    // Octaves stop once a cell would be smaller than a pixel: from 8, at most four fit (8, 4, 2,
    // 1), with weights summing to 1.875.
    for (int i = 0; i < octaves && cell >= 1.0; ++i) {
        fields_.emplace_back(static_cast<int>(std::ceil(width / cell)) + 1, static_cast<int>(std::ceil(height / cell)) + 1,
                             seed * 7919 + static_cast<std::uint64_t>(i));
        cellSizes_.push_back(cell);
        total += weight;
        cell /= 2.0;
        weight /= 2.0;
    }
    norm_ = total > 0.0 ? 1.0 / total : 1.0;
}

double FractalNoise::at(double x, double y) const {
    double sum = 0.0, weight = 1.0;
    // Weights must halve as in the constructor, or `norm_` would no longer make this a weighted
    // average.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        sum += weight * fields_[i].at(x / cellSizes_[i], y / cellSizes_[i]);
        weight /= 2.0;
    }
    return sum * norm_;
}

}  // namespace assets
