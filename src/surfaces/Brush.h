#pragma once
// The one quad everything is drawn with: -1 to +1 in x and y at z = 0, texture upright, four coloured corners.
// The caller places it with the world transform and chooses texture and blending; the brush supplies geometry
// and colour. Drawing: `bind()` once (stream source and vertex format), then per stamp `drawAt(world)` (the
// world transform, then the draw), or `draw()` where the transform is already set.
//
// Vertex order: the object keeps its corners in quad order (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-
// left); the vertex buffer holds them in strip order (top-left, top-right, bottom-left, bottom-right) so that
// a two-triangle strip fills the square.
//
// How it fails: a vertex buffer that cannot be made or locked is never written; the results are otherwise not
// examined and drawing goes on (with nothing or the last colours in the buffer).
//
// Ownership: the brush owns its vertex buffer; the device it draws with is borrowed and must outlive it.

#include "gfx/Device.h"
#include "surfaces/Color.h"
#include "surfaces/RandomSource.h"

namespace surfaces {

class Brush {
public:
    static constexpr std::uint32_t kVertexBufferBytes = 4 * sizeof(gfx::Vertex);  // 128
    static constexpr std::uint32_t kStride = sizeof(gfx::Vertex);                 // 32

    explicit Brush(gfx::Device& device);
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    // Recolours the four corners: all exactly `color` when `jitter` is 0 (no random numbers drawn), else each
    // corner its own jitterColor (twelve draws: red, green, blue of corner 0, then of corners 1, 2, 3). Then
    // refreshes the vertex buffer.
    void setColor(Color color, float jitter);
    // Copies the corners into the vertex buffer in strip order (lock, copy, unlock).
    void updateVertexBuffer();

    gfx::VertexBufferId vertexBuffer() const { return vertexBuffer_; }
    gfx::Device& device() const { return device_; }
    // setStreamSource(0, vertexBuffer, 0, 32), then setFvf(578).
    void bind() const;
    // drawPrimitive(TriangleStrip, 0, 2).
    void draw() const;
    // One stamp: setTransform(World, world), then draw().
    void drawAt(const gfx::Matrix& world) const;

    // Quad order: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    const gfx::Vertex& vertex(int i) const { return vertices_[i]; }

private:
    gfx::Device& device_;  // not owned
    gfx::Vertex vertices_[4];
    gfx::VertexBufferId vertexBuffer_ = gfx::VertexBufferId::None;
};

// One varied colour. Per channel red, green, blue: r = one draw (0..32767), offset = (r - 16384) / 65536
// (exact, -0.25 to 0.2499847), v = channel + jitter * offset in double rounded to float, clamped to 0..255,
// truncated toward zero. Alpha is copied unchanged.
Color jitterColor(Color color, float jitter, RandomSource& random = randomSource());

}  // namespace surfaces
