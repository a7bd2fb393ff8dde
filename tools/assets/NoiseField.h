#pragma once
// Smooth 2-D value noise on a lattice (random values at the lattice points, blended with a smoothstep), and its
// sum over octaves. The textures build their grain, mottling and bristles from it.

#include <cstdint>
#include <vector>

namespace assets {

class NoiseField {
public:
    // A lattice of `cellsX` x `cellsY` cells (wrapping at its edges, so the field tiles), values in [-1, 1].
    NoiseField(int cellsX, int cellsY, std::uint64_t seed);
    // (u, v) in lattice cells; any value (wraps).
    double at(double u, double v) const;

private:
    int cellsX_, cellsY_;
    std::vector<double> values_;
};

// Octaves of noise over a width x height area, each twice as fine and half as strong; about [-1, 1].
class FractalNoise {
public:
    FractalNoise(int width, int height, double coarsestCell, int octaves, std::uint64_t seed);
    double at(double x, double y) const;

private:
    std::vector<NoiseField> fields_;
    std::vector<double> cellSizes_;
    double norm_ = 1.0;
};

}  // namespace assets
