// The devices' failure paths and object lives: missing and damaged files, stale and wrong handles, objects kept
// alive by their users, passes opened at the wrong time, unsupported draws. Each must fail with a result and
// leave the device working. Every test runs on the GL device and on the CPU device.

#include <sys/stat.h>

#include <fstream>

#include "DeviceScene.h"
#include "PictureFiles.h"
#include "display/Display.h"

namespace {

using testing_support::pixelAt;

class Handles : public gfx_test::DeviceTest {
protected:
    // The device still draws: a clear of the back buffer reads back.
    void expectStillWorking() {
        ASSERT_EQ(device().setRenderTarget(0, backBuffer()), gfx::Ok);
        ASSERT_EQ(device().clear(gfx::clearFlag::Target, 0xFF123456u, 1.0f, 0), gfx::Ok);
        EXPECT_EQ(pixelAt(rig.readBackBuffer(), 1024, 3, 3), 0xFF123456u);
    }
    gfx::SurfaceId backBuffer() {
        gfx::SurfaceId s = gfx::SurfaceId::None;
        EXPECT_EQ(device().getBackBuffer(&s), gfx::Ok);
        surfaces_.push_back(s);
        return s;
    }
    void TearDown() override {
        if (rig.ok())
            for (gfx::SurfaceId s : surfaces_) device().release(s);
        DeviceTest::TearDown();
    }

private:
    std::vector<gfx::SurfaceId> surfaces_;
};
TESSARY_ON_BOTH_DEVICES(Handles);

TEST_P(Handles, MissingOrDamagedTextureFileIsNotFound) {
    const std::string damaged = scratch("damaged.jpg");
    std::ofstream(damaged) << "this is not a picture";
    const std::string empty = scratch("empty.tga");
    std::ofstream{empty};
    // A named pipe without a writer (it must not be waited on) and a TGA header that claims 20000 x 20000 pixels
    // (it must not be decoded).
    const std::string pipe = scratch("pipe.tga");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = scratch("huge.tga");
    const std::vector<std::uint8_t> header = gfx_test::with(gfx_test::tgaHeader(2, 20000, 20000, 32), 50, 0);
    std::ofstream(huge, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (const std::string& path : {scratch("missing.jpg"), damaged, empty, std::string(), pipe, huge}) {
        gfx::TextureId texture = gfx::TextureId::None;
        EXPECT_EQ(device().createTextureFromFile(path.c_str(), &texture), gfx::NotFound) << path;
        EXPECT_EQ(texture, gfx::TextureId::None) << path;
    }
    expectStillWorking();
}

TEST_P(Handles, ReleasedHandlesFailCleanly) {
    gfx::TextureId texture = gfx::TextureId::None;
    ASSERT_EQ(device().createTexture(64, 64, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &texture), gfx::Ok);
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    ASSERT_EQ(device().getSurfaceLevel(texture, 0, &surface), gfx::Ok);
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
    ASSERT_EQ(device().createRenderToSurface(64, 64, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass), gfx::Ok);
    device().release(texture);
    device().release(surface);
    device().release(pass);
    device().release(brush);

    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    gfx::SurfaceId out = gfx::SurfaceId::None;
    gfx::SurfaceDesc desc;
    void* data = nullptr;
    EXPECT_EQ(device().setTexture(0, texture), gfx::InvalidCall);
    EXPECT_EQ(device().getSurfaceLevel(texture, 0, &out), gfx::InvalidCall);
    EXPECT_EQ(device().getSurfaceDesc(surface, &desc), gfx::InvalidCall);
    EXPECT_EQ(device().readPixels(surface, pixels.data()), gfx::InvalidCall);
    EXPECT_EQ(device().setRenderTarget(0, surface), gfx::InvalidCall);
    EXPECT_EQ(device().beginRenderToSurface(pass, backBuffer()), gfx::InvalidCall);
    EXPECT_EQ(device().endRenderToSurface(pass), gfx::InvalidCall);
    EXPECT_EQ(device().lock(brush, &data), gfx::InvalidCall);
    EXPECT_EQ(device().unlock(brush), gfx::InvalidCall);
    EXPECT_EQ(device().setStreamSource(0, brush, 0, 32), gfx::InvalidCall);
    // The stream was the released buffer: drawing from it fails instead of reading freed memory.
    EXPECT_EQ(device().drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::InvalidCall);
    // Releasing twice, or handles never made, is harmless.
    device().release(texture);
    device().release(surface);
    device().release(pass);
    device().release(brush);
    device().release(gfx::TextureId{999});
    EXPECT_EQ(device().setTexture(0, gfx::TextureId{12345}), gfx::InvalidCall);
    expectStillWorking();
}

TEST_P(Handles, ObjectsLiveWhileSomethingStillUsesThem) {
    // A surface keeps its texture's pixels; a bound texture keeps drawing after its handle is released.
    gfx::TextureId texture = gfx::TextureId::None;
    ASSERT_EQ(device().createTexture(8, 8, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &texture), gfx::Ok);
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    ASSERT_EQ(device().getSurfaceLevel(texture, 0, &surface), gfx::Ok);
    ASSERT_EQ(device().setRenderTarget(0, surface), gfx::Ok);
    ASSERT_EQ(device().clear(gfx::clearFlag::Target, 0xFF00FF00u, 1.0f, 0), gfx::Ok);
    ASSERT_EQ(device().setTexture(0, texture), gfx::Ok);
    device().release(texture);
    ASSERT_EQ(device().setRenderTarget(0, backBuffer()), gfx::Ok);
    device().release(surface);  // the texture is now held by the binding alone
    ASSERT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::textureOp::SelectArg1), gfx::Ok);
    drawQuad(gfx::identityMatrix());
    EXPECT_EQ(pixelAt(rig.readBackBuffer(), 1024, 512, 384), 0xFF00FF00u);
    ASSERT_EQ(device().setTexture(0, gfx::TextureId::None), gfx::Ok);
}

TEST_P(Handles, WrongArgumentsAreRefused) {
    gfx::TextureId texture = gfx::TextureId::None;
    gfx::SurfaceId plain = gfx::SurfaceId::None;
    EXPECT_EQ(device().createTexture(0, 16, 0, gfx::Format::A8R8G8B8, &texture), gfx::InvalidCall);
    EXPECT_EQ(device().createTexture(16, 16, 0, gfx::Format::D16, &texture), gfx::InvalidCall);
    EXPECT_EQ(device().createTexture(1u << 20, 16, 0, gfx::Format::A8R8G8B8, &texture), gfx::InvalidCall);
    ASSERT_EQ(device().createOffscreenPlainSurface(16, 16, gfx::Format::A8R8G8B8, &plain), gfx::Ok);
    // A plain surface holds pixels but is no render target.
    EXPECT_EQ(device().setRenderTarget(0, plain), gfx::InvalidCall);
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0xAB);
    EXPECT_EQ(device().readPixels(plain, pixels.data()), gfx::Ok);
    EXPECT_EQ(pixels[0], 0);
    device().release(plain);
    EXPECT_EQ(device().setRenderTarget(1, backBuffer()), gfx::InvalidCall);
    EXPECT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorOp, 99), gfx::InvalidCall);
    EXPECT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorArg1, 0x12), gfx::InvalidCall);
    EXPECT_EQ(device().setRenderState(gfx::RenderState::SrcBlend, 77), gfx::InvalidCall);
    EXPECT_EQ(device().clear(0, 0, 1.0f, 0), gfx::InvalidCall);
    EXPECT_EQ(device().drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::InvalidCall);
    EXPECT_EQ(device().drawPrimitive(gfx::PrimitiveType::TriangleStrip, 1, 2), gfx::InvalidCall);  // past the end
    ASSERT_EQ(device().setFvf(0x102), gfx::Ok);
    EXPECT_EQ(device().drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::InvalidCall);
    EXPECT_EQ(device().setStreamSource(1, brush, 0, 32), gfx::InvalidCall);
    EXPECT_EQ(device().setTransform(static_cast<gfx::TransformType>(17), gfx::identityMatrix()), gfx::InvalidCall);
    expectStillWorking();
}

TEST_P(Handles, RenderToSurfacePassesOpenTheirOwnSceneAndRestoreTheTarget) {
    gfx::TextureId texture = gfx::TextureId::None;
    ASSERT_EQ(device().createTexture(32, 32, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &texture), gfx::Ok);
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    ASSERT_EQ(device().getSurfaceLevel(texture, 0, &surface), gfx::Ok);
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
    ASSERT_EQ(device().createRenderToSurface(32, 32, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass), gfx::Ok);

    ASSERT_EQ(device().beginScene(), gfx::Ok);
    EXPECT_EQ(device().beginRenderToSurface(pass, surface), gfx::InvalidCall) << "inside the frame's scene";
    ASSERT_EQ(device().endScene(), gfx::Ok);

    ASSERT_EQ(device().beginRenderToSurface(pass, surface), gfx::Ok);
    EXPECT_EQ(device().beginRenderToSurface(pass, surface), gfx::InvalidCall) << "already open";
    EXPECT_EQ(device().beginScene(), gfx::InvalidCall) << "the pass's scene is open";
    ASSERT_EQ(device().clear(gfx::clearFlag::Target, 0xFFFF00FFu, 1.0f, 0), gfx::Ok);
    ASSERT_EQ(device().endRenderToSurface(pass), gfx::Ok);
    EXPECT_EQ(device().endRenderToSurface(pass), gfx::InvalidCall);

    // The back buffer is the target again: this clear does not touch the texture.
    ASSERT_EQ(device().clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0), gfx::Ok);
    EXPECT_EQ(pixelAt(rig.readTexture(texture), 32, 16, 16), 0xFFFF00FFu);
    EXPECT_EQ(pixelAt(rig.readBackBuffer(), 1024, 16, 16), 0xFF000000u);

    // Releasing a pass that is still open closes it and gives the target back.
    ASSERT_EQ(device().beginRenderToSurface(pass, surface), gfx::Ok);
    device().release(pass);
    EXPECT_EQ(device().beginScene(), gfx::Ok);
    EXPECT_EQ(device().endScene(), gfx::Ok);
    device().release(surface);
    device().release(texture);
    expectStillWorking();
}

TEST_P(Handles, DisplayFramesRunOnTheDevice) {
    // The display's own frame pair over the real device: clear, scene, present.
    display::beginFrame();
    display::endFrame();
    display::beginFrame();
    display::endFrame();
    EXPECT_EQ(rig.reporter().count(), 0u);
    EXPECT_EQ(pixelAt(rig.readBackBuffer(), 1024, 500, 500), 0u);
    gfx::DisplayMode mode;
    ASSERT_EQ(display::Display::driver()->getAdapterDisplayMode(&mode), gfx::Ok);
    EXPECT_GT(mode.width, 0u);
}

}  // namespace
