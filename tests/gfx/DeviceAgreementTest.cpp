// The CPU device draws what the GL device draws: a frame built the way the player builds one (stamps painted
// into a canvas with jittered corner colours, the canvas composited by colour, paper and canvas on the back
// buffer) comes out the same, pixel for pixel, on both; and on the CPU device the same for any thread count and
// for both pixel loops.

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "display/Display.h"
#include "gfx/GlDevice.h"
#include "support/DeviceDisplay.h"
#include "support/GlContext.h"

namespace {

using testing_support::DeviceKind;
namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;

struct Frame {
    std::vector<std::uint8_t> canvas;  // 512 x 256
    std::vector<std::uint8_t> back;    // 1024 x 768
    int refused = 0;                   // draws the device refused
};

class Painter {
public:
    Painter(testing_support::DeviceDisplay& rig, bool acrossEdges) : rig_(rig), d_(rig.device()), acrossEdges_(acrossEdges) {
        folder_ = std::filesystem::temp_directory_path().string() + "/tessary-agree-" + std::to_string(getpid());
        std::filesystem::create_directories(folder_);
        d_.createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &quad_);
        d_.setStreamSource(0, quad_, 0, 32);
        d_.setFvf(gfx::fvf::Brush);
    }
    ~Painter() { std::filesystem::remove_all(folder_); }

    gfx::TextureId texture(int w, int h, std::uint32_t seed, bool round) {
        std::vector<std::uint8_t> rgba;
        std::uint32_t state = seed;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                state = state * 214013u + 2531011u;
                const double d = std::hypot(x - w / 2.0 + 0.5, y - h / 2.0 + 0.5) / (w / 2.0);
                const std::uint8_t a = round ? static_cast<std::uint8_t>(d >= 1 ? 0 : 255 * (1 - d)) : 255;
                rgba.insert(rgba.end(), {static_cast<std::uint8_t>(state >> 16), static_cast<std::uint8_t>(state >> 8),
                                         static_cast<std::uint8_t>(state >> 24), a});
            }
        const std::string path = folder_ + "/t" + std::to_string(seed) + ".png";
        stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
        gfx::TextureId id = gfx::TextureId::None;
        d_.createTextureFromFile(path.c_str(), &id);
        return id;
    }

    void colors(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e) {
        const gfx::Vertex v[4] = {{-1, 1, 0, a, 0, 0, 0, 0}, {1, 1, 0, b, 1, 0, 1, 0}, {-1, -1, 0, c, 0, 1, 0, 1},
                                  {1, -1, 0, e, 1, 1, 1, 1}};
        void* data = nullptr;
        d_.lock(quad_, &data);
        std::memcpy(data, v, sizeof v);
        d_.unlock(quad_);
    }
    void stage(std::uint32_t o, std::uint32_t a1, std::uint32_t a2) {
        d_.setTextureStageState(0, gfx::TextureStageState::ColorOp, o);
        d_.setTextureStageState(0, gfx::TextureStageState::ColorArg1, a1);
        d_.setTextureStageState(0, gfx::TextureStageState::ColorArg2, a2);
    }
    void blend(bool on, std::uint32_t src, std::uint32_t dest) {
        d_.setRenderState(gfx::RenderState::AlphaBlendEnable, on);
        d_.setRenderState(gfx::RenderState::SrcBlend, src);
        d_.setRenderState(gfx::RenderState::DestBlend, dest);
    }
    void draw(const gfx::Matrix& world) {
        d_.setTransform(gfx::TransformType::World, world);
        if (gfx::failed(d_.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2))) ++frame_.refused;
    }

    // Two frames of the player's kind of drawing.
    Frame paint() {
        const gfx::TextureId brush = texture(64, 64, 1, true);
        const gfx::TextureId paper = texture(100, 75, 2, false);  // not a power of two: wraps by its fraction
        gfx::TextureId canvas = gfx::TextureId::None;
        d_.createTexture(512, 256, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &canvas);
        gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
        d_.createRenderToSurface(512, 256, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass);
        d_.setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
        d_.setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
        const gfx::Matrix canvasView =
            gfx::multiply(gfx::translationMatrix(-256, -128, 0), gfx::scalingMatrix(0.00390625f, -0.0078125f, 1));
        std::uint32_t random = 77;
        auto next = [&] {
            random = random * 214013u + 2531011u;
            return static_cast<float>((random >> 16) & 0x7FFF) / 32767.0f;
        };
        for (int frame = 0; frame < 2; ++frame) {
            gfx::SurfaceId surface = gfx::SurfaceId::None;
            d_.getSurfaceLevel(canvas, 0, &surface);
            d_.beginRenderToSurface(pass, surface);
            d_.release(surface);
            if (frame == 0) d_.clear(gfx::clearFlag::Target, 0, 1.0f, 0);
            d_.setTransform(gfx::TransformType::View, canvasView);
            stage(op::BlendDiffuseAlpha, arg::Diffuse, arg::Texture);
            blend(true, gfx::blend::SrcAlpha, gfx::blend::InvSrcAlpha);
            d_.setTexture(0, brush);
            for (int stroke = 0; stroke < 60; ++stroke) {
                const std::uint32_t base = 0xE6000000u | static_cast<std::uint32_t>(next() * 0xFFFFFF);
                colors(base, base ^ 0x00203010u, base ^ 0x00100820u, base ^ 0x00081808u);
                const float size = stroke % 3 == 0 ? 32.4f : stroke % 3 == 1 ? 10.8f : 2.7f;
                // Inside the canvas, or anywhere on it (many then cross its edges, where GL cuts them).
                const float x = acrossEdges_ ? next() * 512 : 60 + next() * 370;
                const float y = acrossEdges_ ? next() * 256 : 60 + next() * 120;
                for (int i = 0; i < 8; ++i)
                    draw(gfx::multiply(gfx::multiply(gfx::scalingMatrix(size, size, 1), gfx::rotationZMatrix(float(i))),
                                       gfx::translationMatrix(x + 3.0f * i, y + 1.5f * i, 0)));
            }
            d_.endRenderToSurface(pass);

            display::beginFrame();
            d_.setTransform(gfx::TransformType::View, gfx::identityMatrix());
            blend(false, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
            stage(op::Modulate, arg::Texture, arg::Current);
            d_.setTexture(0, paper);
            colors(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
            draw(gfx::identityMatrix());
            blend(true, gfx::blend::SrcColor, gfx::blend::InvSrcColor);
            d_.setTexture(0, canvas);
            colors(0xF0F0F0F0u, 0xF0F0F0F0u, 0xF0F0F0F0u, 0xF0F0F0F0u);
            draw(gfx::identityMatrix());
            display::endFrame();
        }
        frame_.canvas = rig_.readTexture(canvas);
        frame_.back = rig_.readBackBuffer();
        d_.setTexture(0, gfx::TextureId::None);
        d_.release(pass);
        d_.release(canvas);
        d_.release(paper);
        d_.release(brush);
        return frame_;
    }

private:
    testing_support::DeviceDisplay& rig_;
    gfx::Device& d_;
    bool acrossEdges_;
    gfx::VertexBufferId quad_ = gfx::VertexBufferId::None;
    std::string folder_;
    Frame frame_;
};

Frame paintOn(DeviceKind kind, bool acrossEdges, const gfx::SoftDeviceOptions& cpu = {}) {
    testing_support::DeviceDisplay rig(kind, 1024, 768, cpu);
    EXPECT_TRUE(rig.ok()) << rig.error();
    if (!rig.ok()) return {};
    Painter painter(rig, acrossEdges);
    Frame f = painter.paint();
    EXPECT_EQ(rig.reporter().count(), 0u);
    return f;
}

struct Difference {
    std::size_t pixels = 0;  // pixels with any channel different
    int largest = 0;         // largest difference of a channel
};

Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    if (a.size() != b.size()) return Difference{a.size() + b.size(), 255};
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
        d.pixels += most != 0;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

TEST(DeviceAgreement, TheCpuDeviceDrawsTheGlDevicesPixels) {
    const Frame gl = paintOn(DeviceKind::Gl, false);
    const Frame cpu = paintOn(DeviceKind::Cpu, false);
    ASSERT_EQ(gl.canvas.size(), 512u * 256 * 4);
    ASSERT_EQ(gl.back.size(), 1024u * 768 * 4);
    EXPECT_EQ(gl.refused, 0);
    EXPECT_EQ(cpu.refused, 0);
    EXPECT_EQ(compare(gl.canvas, cpu.canvas).pixels, 0u) << "canvas pixels that differ";
    EXPECT_EQ(compare(gl.back, cpu.back).pixels, 0u) << "back-buffer pixels that differ";
    // Something was painted: the canvas is far from empty.
    std::size_t painted = 0;
    for (std::size_t i = 3; i < gl.canvas.size(); i += 4) painted += gl.canvas[i] != 0;
    EXPECT_GT(painted, 512u * 256 / 3);
    if (const char* dump = std::getenv("TESSARY_GFX_DUMP")) {
        testing_support::writePng(std::string(dump) + "-agree-gl.png", gl.back, 1024, 768);
        testing_support::writePng(std::string(dump) + "-agree-cpu.png", cpu.back, 1024, 768);
    }
}

TEST(DeviceAgreement, StampsAcrossTheCanvasEdgeAreCutAsGlCutsThem) {
    // Without the cut, pixels along these stamps' edges and inside them differ by the thousand; with it a
    // rounding now and then is left (GL's clipper takes a few more steps than are reproduced).
    const Frame gl = paintOn(DeviceKind::Gl, true);
    const Frame cpu = paintOn(DeviceKind::Cpu, true);
    const Difference canvas = compare(gl.canvas, cpu.canvas);
    EXPECT_LE(canvas.pixels, 12u);
    EXPECT_LE(canvas.largest, 2);
}

TEST(DeviceAgreement, TheCpuDeviceIsTheSameForAnyThreadCountAndEveryPixelLoop) {
    const Frame reference = paintOn(DeviceKind::Cpu, true, {1, raster::Simd::Portable});
    ASSERT_FALSE(reference.back.empty());
    for (unsigned threads : {2u, 3u, 8u})
        for (raster::Simd simd : {raster::Simd::Portable, raster::Simd::Avx2, raster::Simd::Avx512}) {
            if (!raster::simdAvailable(simd)) continue;
            const Frame f = paintOn(DeviceKind::Cpu, true, {threads, simd});
            EXPECT_EQ(compare(f.canvas, reference.canvas).pixels, 0u) << threads << " threads, " << raster::simdName(simd);
            EXPECT_EQ(compare(f.back, reference.back).pixels, 0u) << threads << " threads, " << raster::simdName(simd);
        }
}

TEST(DeviceAgreement, TheCpuDeviceRefusesQuadsThatAreNotAffine) {
    testing_support::DeviceDisplay rig(DeviceKind::Cpu);
    ASSERT_TRUE(rig.ok()) << rig.error();
    gfx::Device& d = rig.device();
    gfx::VertexBufferId quad = gfx::VertexBufferId::None;
    ASSERT_EQ(d.createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &quad), gfx::Ok);
    const gfx::Vertex corners[4] = {{-1, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0}, {1, 1, 0, 0xFFFFFFFFu, 1, 0, 1, 0},
                                    {-1, -1, 0, 0xFFFFFFFFu, 0, 1, 0, 1}, {1, -1, 0, 0xFFFFFFFFu, 1, 1, 1, 1}};
    void* data = nullptr;
    ASSERT_EQ(d.lock(quad, &data), gfx::Ok);
    std::memcpy(data, corners, sizeof corners);
    ASSERT_EQ(d.unlock(quad), gfx::Ok);
    ASSERT_EQ(d.setStreamSource(0, quad, 0, 32), gfx::Ok);
    ASSERT_EQ(d.setFvf(gfx::fvf::Brush), gfx::Ok);
    gfx::Matrix perspective = gfx::identityMatrix();
    perspective.m[0][3] = 0.5f;  // w depends on x
    ASSERT_EQ(d.setTransform(gfx::TransformType::Projection, perspective), gfx::Ok);
    EXPECT_EQ(d.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::InvalidCall);
    ASSERT_EQ(d.setTransform(gfx::TransformType::Projection, gfx::identityMatrix()), gfx::Ok);
    EXPECT_EQ(d.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::Ok);
    d.release(quad);
}

}  // namespace
