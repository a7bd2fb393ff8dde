#pragma once
// Images, quads and random workloads for the stamp-core tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/Raster.h"

namespace raster_testing {

struct Image {
    Image(int width, int height, std::uint32_t color = 0) : pixels(std::size_t(width) * height, color), w(width), h(height) {}
    raster::Target target() { return raster::Target{pixels.data(), w, h, w}; }
    raster::Texture texture() const { return raster::Texture{pixels.data(), w, h, w}; }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
    std::vector<std::uint32_t> pixels;
    int w, h;
};

inline int channel(std::uint32_t word, int shift) { return static_cast<int>((word >> shift) & 0xFF); }
inline int red(std::uint32_t w) { return channel(w, 16); }
inline int green(std::uint32_t w) { return channel(w, 8); }
inline int blue(std::uint32_t w) { return channel(w, 0); }
inline int alpha(std::uint32_t w) { return channel(w, 24); }

// An axis-aligned quad over [x0, x1] x [y0, y1] (pixels), texture upright over it, one colour.
inline raster::Quad rect(float x0, float y0, float x1, float y1, std::uint32_t color = 0xFFFFFFFFu) {
    raster::Quad q;
    q.corner[0] = {x0, y0, color, 0.0f, 0.0f};
    q.corner[1] = {x1, y0, color, 1.0f, 0.0f};
    q.corner[2] = {x0, y1, color, 0.0f, 1.0f};
    q.corner[3] = {x1, y1, color, 1.0f, 1.0f};
    return q;
}

// A brush stamp: a square of side `size` centred on (cx, cy), turned by `angle` radians.
inline raster::Quad stamp(float cx, float cy, float size, float angle, std::uint32_t color) {
    const float c = std::cos(angle) * size / 2, s = std::sin(angle) * size / 2;
    const float dx[4] = {-1, 1, -1, 1}, dy[4] = {-1, -1, 1, 1};
    raster::Quad q;
    for (int i = 0; i < 4; ++i)
        q.corner[i] = {cx + dx[i] * c - dy[i] * s, cy + dx[i] * s + dy[i] * c, color, (dx[i] + 1) / 2, (dy[i] + 1) / 2};
    return q;
}

// The player's linear congruential sequence, for repeatable workloads.
struct Random {
    std::uint32_t state;
    explicit Random(std::uint32_t seed) : state(seed) {}
    std::uint32_t next() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
    float unit() { return static_cast<float>(next()) / 32767.0f; }
    std::uint32_t word() { return next() << 17 ^ next() << 2 ^ next(); }
};

// A soft round brush: white, alpha falling off from the centre.
inline Image roundBrush(int side) {
    Image b(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - side / 2.0 + 0.5, y - side / 2.0 + 0.5) / (side / 2.0);
            const int a = d >= 1.0 ? 0 : static_cast<int>(255 * (1 - d));
            b.pixels[std::size_t(y) * side + x] = static_cast<std::uint32_t>(a) << 24 | 0xFFFFFFu;
        }
    return b;
}

// The painting's state with a cream round brush of `side` pixels, its alpha doubled (an opaque middle),
// described by its footprints as the CPU device describes such a texture: the state the brush loops draw. Not
// copied: the state points into it.
struct PaintingBrush {
    explicit PaintingBrush(int side) : brush(roundBrush(side)), footprints(brush.pixels.size()) {
        for (std::uint32_t& p : brush.pixels) p = std::min(255u, 2 * (p >> 24)) << 24 | 0xFAF6EEu;
        state = raster::paintingState(brush.texture());
        if (raster::describeOneColor(state.texture, footprints.data(), &state.texture.color, &state.texture.reach))
            state.texture.footprints = footprints.data();  // left null otherwise, which the tests check
    }
    PaintingBrush(const PaintingBrush&) = delete;
    PaintingBrush& operator=(const PaintingBrush&) = delete;

    Image brush;
    std::vector<std::uint32_t> footprints;
    raster::DrawState state;
};

inline Image noise(int w, int h, std::uint32_t seed) {
    Image n(w, h);
    Random r(seed);
    for (auto& p : n.pixels) p = r.word();
    return n;
}

}  // namespace raster_testing
