/*
 * Keeps one quad's corners in memory and mirrors them into a vertex buffer, which is what the
 * draws read. Construction uploads white corners, and each recolouring rewrites all four, so a
 * colour must be set before the draw it is meant for. bind has to precede draw, which sets neither
 * the stream nor the vertex format.
 */
#include "surfaces/Brush.h"

#include <cstring>


namespace surfaces {

namespace {

constexpr gfx::ColorWord kWhite = 0xFFFFFFFFu;

std::uint8_t jitterChannel(std::uint8_t channel, float jitter, RandomSource& random) {
    const int r = random.next();
    // With channel 200 and jitter 100, a draw of 0 gives 200 - 25 = 175, and a draw of 32767 gives
    // about 224.998, which truncates to 224.
    const double offset = static_cast<double>(r - 16384) / 65536.0;
    float v = static_cast<float>(static_cast<double>(channel) + static_cast<double>(jitter) * offset);
    if (!(v >= 0.0f)) v = 0.0f;  // also a NaN jitter, whose conversion would be undefined
    if (v > 255.0f) v = 255.0f;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Color jitterColor(Color color, float jitter, RandomSource& random) {
    Color out = color;
    // Separate statements fix the draw order as red, green, blue; as arguments of a single call
    // their order would be unspecified.
    out.setRed(jitterChannel(color.red(), jitter, random));
    out.setGreen(jitterChannel(color.green(), jitter, random));
    out.setBlue(jitterChannel(color.blue(), jitter, random));
    return out;
}

Brush::Brush(gfx::Device& device)
    : device_(device),
      vertices_{{-1.0f, 1.0f, 0.0f, kWhite, 0.0f, 0.0f, 0.0f, 0.0f},
                {1.0f, 1.0f, 0.0f, kWhite, 1.0f, 0.0f, 1.0f, 0.0f},
                {1.0f, -1.0f, 0.0f, kWhite, 1.0f, 1.0f, 1.0f, 1.0f},
                {-1.0f, -1.0f, 0.0f, kWhite, 0.0f, 1.0f, 0.0f, 1.0f}} {
    if (gfx::failed(device_.createVertexBuffer(kVertexBufferBytes, gfx::usage::WriteOnly, gfx::fvf::Brush,
                                               &vertexBuffer_)))
        vertexBuffer_ = gfx::VertexBufferId::None;
    updateVertexBuffer();
}

Brush::~Brush() {
    if (vertexBuffer_ != gfx::VertexBufferId::None) {
        device_.release(vertexBuffer_);
        vertexBuffer_ = gfx::VertexBufferId::None;
    }
}

void Brush::updateVertexBuffer() {
    if (vertexBuffer_ == gfx::VertexBufferId::None) return;
    void* data = nullptr;
    if (gfx::failed(device_.lock(vertexBuffer_, &data)) || !data) return;
    static constexpr int kStripOrder[4] = {0, 1, 3, 2};
    auto* out = static_cast<unsigned char*>(data);
    // The strip's triangles are corners 0, 1, 3 and then 1, 3, 2, which together cover the square.
    // Copied in quad order, the two triangles would overlap and leave a gap at the left.
    for (int slot = 0; slot < 4; ++slot) std::memcpy(out + slot * kStride, &vertices_[kStripOrder[slot]], kStride);
    device_.unlock(vertexBuffer_);
}

void Brush::setColor(Color color, float jitter) {
    if (jitter == 0.0f) {
        for (gfx::Vertex& v : vertices_) v.diffuse = color.value;
    } else {
        for (gfx::Vertex& v : vertices_) v.diffuse = jitterColor(color, jitter).value;
    }
    updateVertexBuffer();
}

void Brush::bind() const {
    device_.setStreamSource(0, vertexBuffer_, 0, kStride);
    device_.setFvf(gfx::fvf::Brush);
}

void Brush::draw() const { device_.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2); }

void Brush::drawAt(const gfx::Matrix& world) const {
    device_.setTransform(gfx::TransformType::World, world);
    draw();
}

}  // namespace surfaces
