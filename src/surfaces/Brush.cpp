#include "surfaces/Brush.h"

#include <cstring>

#include "display/Display.h"
#include "surfaces/SourceImage.h"

namespace surfaces {

namespace {

constexpr gfx::ColorWord kWhite = 0xFFFFFFFFu;

std::uint8_t jitterChannel(std::uint8_t channel, float jitter, RandomSource& random) {
    const int r = random.next();
    const double offset = static_cast<double>(r - 16384) / 65536.0;
    float v = static_cast<float>(static_cast<double>(channel) + static_cast<double>(jitter) * offset);
    if (!(v >= 0.0f)) v = 0.0f;  // also a NaN jitter, whose conversion would be undefined
    if (v > 255.0f) v = 255.0f;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Color jitterColor(Color color, float jitter, RandomSource& random) {
    Color out = color;
    out.setRed(jitterChannel(color.red(), jitter, random));
    out.setGreen(jitterChannel(color.green(), jitter, random));
    out.setBlue(jitterChannel(color.blue(), jitter, random));
    return out;
}

Brush::Brush()
    : vertices_{{-1.0f, 1.0f, 0.0f, kWhite, 0.0f, 0.0f, 0.0f, 0.0f},
                {1.0f, 1.0f, 0.0f, kWhite, 1.0f, 0.0f, 1.0f, 0.0f},
                {1.0f, -1.0f, 0.0f, kWhite, 1.0f, 1.0f, 1.0f, 1.0f},
                {-1.0f, -1.0f, 0.0f, kWhite, 0.0f, 1.0f, 0.0f, 1.0f}} {
    device_ = display::Display::getDevice();
    if (device_ && gfx::failed(device_->createVertexBuffer(kVertexBufferBytes, gfx::usage::WriteOnly, gfx::fvf::Brush,
                                                           &vertexBuffer_)))
        vertexBuffer_ = gfx::VertexBufferId::None;
    updateVertexBuffer();
}

Brush::~Brush() {
    if (vertexBuffer_ != gfx::VertexBufferId::None) {
        if (gfx::Device* d = deviceForRelease(device_)) d->release(vertexBuffer_);
        vertexBuffer_ = gfx::VertexBufferId::None;
    }
}

gfx::Device* Brush::device() const { return deviceForRelease(device_); }

void Brush::updateVertexBuffer() {
    gfx::Device* d = device();
    if (!d || vertexBuffer_ == gfx::VertexBufferId::None) return;
    void* data = nullptr;
    if (gfx::failed(d->lock(vertexBuffer_, &data)) || !data) return;
    static constexpr int kStripOrder[4] = {0, 1, 3, 2};
    auto* out = static_cast<unsigned char*>(data);
    for (int slot = 0; slot < 4; ++slot) std::memcpy(out + slot * kStride, &vertices_[kStripOrder[slot]], kStride);
    d->unlock(vertexBuffer_);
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
    if (gfx::Device* d = device()) {
        d->setStreamSource(0, vertexBuffer_, 0, kStride);
        d->setFvf(gfx::fvf::Brush);
    }
}

void Brush::draw() const {
    if (gfx::Device* d = device()) d->drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

}  // namespace surfaces
