// Calls every device must refuse, on all three: the GL device, the CPU device and the recording device that
// stands in for them in tests. A fake that accepted what the player's devices refuse would let a test pass
// over a call that fails in the player; one table keeps the three honest.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/RecordingDevice.h"
#include "support/DeviceDisplay.h"

namespace {

using testing_support::DeviceKind;

// What a case may use: a fresh device with a brush vertex buffer bound as stream 0, and a scratch folder.
struct Kit {
    gfx::Device& device;
    gfx::VertexBufferId brush;
    std::string folder;

    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    gfx::TextureId renderTarget() const {
        gfx::TextureId texture = gfx::TextureId::None;
        EXPECT_EQ(device.createTexture(16, 16, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &texture), gfx::Ok);
        return texture;
    }
    gfx::SurfaceId levelOf(gfx::TextureId texture) const {
        gfx::SurfaceId surface = gfx::SurfaceId::None;
        EXPECT_EQ(device.getSurfaceLevel(texture, 0, &surface), gfx::Ok);
        return surface;
    }
    gfx::RenderToSurfaceId pass() const {
        gfx::RenderToSurfaceId helper = gfx::RenderToSurfaceId::None;
        EXPECT_EQ(device.createRenderToSurface(16, 16, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &helper),
                  gfx::Ok);
        return helper;
    }
};

struct BadCall {
    const char* name;
    gfx::Result expected;
    std::function<gfx::Result(const Kit&)> call;
};

void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

using gfx::InvalidCall;
using gfx::NotFound;

const BadCall kBadCalls[] = {
    {"TextureWithoutWidth", InvalidCall,
     [](const Kit& k) {
         gfx::TextureId t;
         return k.device.createTexture(0, 16, 0, gfx::Format::A8R8G8B8, &t);
     }},
    {"TextureOfDepthFormat", InvalidCall,
     [](const Kit& k) {
         gfx::TextureId t;
         return k.device.createTexture(16, 16, 0, gfx::Format::D16, &t);
     }},
    {"TextureLargerThanTheDeviceTakes", InvalidCall,
     [](const Kit& k) {
         gfx::TextureId t;
         return k.device.createTexture(1u << 20, 16, 0, gfx::Format::A8R8G8B8, &t);
     }},
    {"TextureFromMissingFile", NotFound,
     [](const Kit& k) {
         gfx::TextureId t;
         return k.device.createTextureFromFile((k.folder + "/missing.jpg").c_str(), &t);
     }},
    {"TextureFromDamagedFile", NotFound,
     [](const Kit& k) {
         gfx::TextureId t;
         return k.device.createTextureFromFile(k.file("damaged.tga", "not a picture").c_str(), &t);
     }},
    {"FillWithoutPixels", InvalidCall, [](const Kit& k) { return k.device.fillTexture(k.renderTarget(), nullptr); }},
    {"SecondLevelOfATexture", InvalidCall,
     [](const Kit& k) {
         gfx::SurfaceId s;
         return k.device.getSurfaceLevel(k.renderTarget(), 1, &s);
     }},
    {"ReleasedTextureBound", InvalidCall,
     [](const Kit& k) {
         const gfx::TextureId t = k.renderTarget();
         k.device.release(t);
         return k.device.setTexture(0, t);
     }},
    {"PlainSurfaceAsTarget", InvalidCall,
     [](const Kit& k) {
         gfx::SurfaceId plain;
         EXPECT_EQ(k.device.createOffscreenPlainSurface(16, 16, gfx::Format::A8R8G8B8, &plain), gfx::Ok);
         return k.device.setRenderTarget(0, plain);
     }},
    {"SecondRenderTarget", InvalidCall,
     [](const Kit& k) { return k.device.setRenderTarget(1, k.levelOf(k.renderTarget())); }},
    {"ReleasedSurfaceRead", InvalidCall,
     [](const Kit& k) {
         const gfx::SurfaceId s = k.levelOf(k.renderTarget());
         k.device.release(s);
         std::vector<std::uint8_t> pixels(16 * 16 * 4);
         return k.device.readPixels(s, pixels.data());
     }},
    {"LockOfReleasedBuffer", InvalidCall,
     [](const Kit& k) {
         k.device.release(k.brush);
         void* data = nullptr;
         return k.device.lock(k.brush, &data);
     }},
    {"UnlockWithoutLock", InvalidCall, [](const Kit& k) { return k.device.unlock(k.brush); }},
    {"PassOpenedInsideTheFrameScene", InvalidCall,
     [](const Kit& k) {
         EXPECT_EQ(k.device.beginScene(), gfx::Ok);
         return k.device.beginRenderToSurface(k.pass(), k.levelOf(k.renderTarget()));
     }},
    {"PassOntoThePlainSurface", InvalidCall,
     [](const Kit& k) {
         gfx::SurfaceId plain;
         EXPECT_EQ(k.device.createOffscreenPlainSurface(16, 16, gfx::Format::A8R8G8B8, &plain), gfx::Ok);
         return k.device.beginRenderToSurface(k.pass(), plain);
     }},
    {"PassClosedThatNeverOpened", InvalidCall, [](const Kit& k) { return k.device.endRenderToSurface(k.pass()); }},
    {"SceneOpenedTwice", InvalidCall,
     [](const Kit& k) {
         EXPECT_EQ(k.device.beginScene(), gfx::Ok);
         return k.device.beginScene();
     }},
    {"SceneClosedThatNeverOpened", InvalidCall, [](const Kit& k) { return k.device.endScene(); }},
    {"ClearOfNothing", InvalidCall, [](const Kit& k) { return k.device.clear(0, 0, 1.0f, 0); }},
    {"UnknownBlendFactor", InvalidCall,
     [](const Kit& k) { return k.device.setRenderState(gfx::RenderState::SrcBlend, gfx::blend::Last + 1); }},
    {"BlendFactorZeroValue", InvalidCall,
     [](const Kit& k) { return k.device.setRenderState(gfx::RenderState::DestBlend, 0); }},
    {"UnknownColourOperation", InvalidCall,
     [](const Kit& k) { return k.device.setTextureStageState(0, gfx::TextureStageState::ColorOp, 99); }},
    {"UnknownColourArgument", InvalidCall,
     [](const Kit& k) { return k.device.setTextureStageState(0, gfx::TextureStageState::ColorArg1, 0x12); }},
    {"StageBeyondTheLast", InvalidCall,
     [](const Kit& k) {
         return k.device.setTextureStageState(8, gfx::TextureStageState::ColorOp, gfx::textureOp::Modulate);
     }},
    {"AddressingBelowWrap", InvalidCall,
     [](const Kit& k) { return k.device.setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Wrap - 1); }},
    {"AddressingBeyondMirrorOnce", InvalidCall,
     [](const Kit& k) {
         return k.device.setSamplerState(0, gfx::SamplerState::AddressV, gfx::address::MirrorOnce + 1);
     }},
    {"SamplerBeyondTheLast", InvalidCall,
     [](const Kit& k) { return k.device.setSamplerState(16, gfx::SamplerState::MinFilter, gfx::filter::Linear); }},
    {"UnknownTransform", InvalidCall,
     [](const Kit& k) {
         return k.device.setTransform(static_cast<gfx::TransformType>(17), gfx::identityMatrix());
     }},
    {"SecondStream", InvalidCall, [](const Kit& k) { return k.device.setStreamSource(1, k.brush, 0, 32); }},
    {"StreamOfUnknownBuffer", InvalidCall,
     [](const Kit& k) { return k.device.setStreamSource(0, gfx::VertexBufferId{999}, 0, 32); }},
    {"TriangleList", InvalidCall,
     [](const Kit& k) { return k.device.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2); }},
    {"OneTriangle", InvalidCall,
     [](const Kit& k) { return k.device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 1); }},
    {"VerticesPastTheBuffer", InvalidCall,
     [](const Kit& k) { return k.device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 1, 2); }},
    {"OtherVertexFormat", InvalidCall,
     [](const Kit& k) {
         EXPECT_EQ(k.device.setFvf(0x102), gfx::Ok);
         return k.device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
     }},
    {"DrawFromReleasedBuffer", InvalidCall,
     [](const Kit& k) {
         k.device.release(k.brush);
         return k.device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
     }},
};

class BadCalls : public ::testing::TestWithParam<std::tuple<DeviceKind, BadCall>> {};

TEST_P(BadCalls, AreRefusedByEveryDevice) {
    const auto& [kind, bad] = GetParam();
    testing_support::DeviceDisplay rig(kind);
    ASSERT_TRUE(rig.ok()) << rig.error();
    gfx::Device& device = rig.device();
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tessary-badcall-" +
                               std::to_string(getpid());
    std::filesystem::create_directories(folder);

    gfx::VertexBufferId brush = gfx::VertexBufferId::None;
    ASSERT_EQ(device.createVertexBuffer(4 * sizeof(gfx::Vertex), gfx::usage::WriteOnly, gfx::fvf::Brush, &brush),
              gfx::Ok);
    ASSERT_EQ(device.setStreamSource(0, brush, 0, sizeof(gfx::Vertex)), gfx::Ok);
    ASSERT_EQ(device.setFvf(gfx::fvf::Brush), gfx::Ok);

    EXPECT_EQ(bad.call(Kit{device, brush, folder}), bad.expected);
    std::filesystem::remove_all(folder);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<DeviceKind, BadCall>>& info) {
    return std::string(std::get<1>(info.param).name) + "_" + testing_support::deviceName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Table, BadCalls,
                         ::testing::Combine(::testing::Values(DeviceKind::Gl, DeviceKind::Cpu, DeviceKind::Recording),
                                            ::testing::ValuesIn(kBadCalls)),
                         caseName);

}  // namespace
