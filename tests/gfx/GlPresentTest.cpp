// Presentation: the back buffer reaches the window scaled to fit with its aspect kept, black bars beside it, the
// right way up. On the offscreen driver the window is a single-buffered pbuffer, so what present() drew can be
// read from the window's framebuffer afterwards.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "display/Display.h"
#include "platform/Window.h"
#include "support/GlContext.h"

namespace {

std::uint32_t windowPixel(int x, int yFromTop, int height) {
    std::uint8_t p[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, p);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | 0xFF000000u;
}

TEST(GlPresent, WideWindowGetsBarsAndAnUprightFrame) {
    testing_support::GlDisplay gl(1280, 720);
    ASSERT_TRUE(gl.ok()) << gl.error();
    const platform::DrawableSize size = gl.window().drawableSize();
    ASSERT_EQ(size.width, 1280);
    ASSERT_EQ(size.height, 720);
    EXPECT_FALSE(gl.window().vsyncHonoured());  // the offscreen driver has no display to wait for

    gfx::GlDevice& d = gl.device();
    display::beginFrame();
    // Top half red (a quad), bottom half blue (the clear).
    d.clear(gfx::clearFlag::Target, 0xFF0000FFu, 1.0f, 0);
    gfx::VertexBufferId quad = gfx::VertexBufferId::None;
    ASSERT_EQ(d.createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &quad), gfx::Ok);
    void* data = nullptr;
    ASSERT_EQ(d.lock(quad, &data), gfx::Ok);
    const gfx::ColorWord red = 0xFFFF0000u;
    const gfx::Vertex v[4] = {{-1, 1, 0, red, 0, 0, 0, 0}, {1, 1, 0, red, 1, 0, 1, 0}, {-1, 0, 0, red, 0, 1, 0, 1},
                              {1, 0, 0, red, 1, 1, 1, 1}};
    std::memcpy(data, v, sizeof v);
    d.unlock(quad);
    d.setStreamSource(0, quad, 0, 32);
    d.setFvf(gfx::fvf::Brush);
    d.setTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::textureOp::SelectArg2);
    d.setTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::textureArg::Diffuse);
    ASSERT_EQ(d.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::Ok);
    display::endFrame();

    // 1024 x 768 scaled by 720 / 768 is 960 x 720, centred: bars of 160 pixels left and right.
    EXPECT_EQ(windowPixel(80, 360, 720), 0xFF000000u) << "left bar";
    EXPECT_EQ(windowPixel(1200, 360, 720), 0xFF000000u) << "right bar";
    EXPECT_EQ(windowPixel(640, 100, 720), 0xFFFF0000u) << "top of the frame";
    EXPECT_EQ(windowPixel(640, 620, 720), 0xFF0000FFu) << "bottom of the frame";
    EXPECT_EQ(windowPixel(170, 100, 720), 0xFFFF0000u) << "just inside the left edge";
    d.forgetGlState();  // the reads above bound the window's framebuffer behind the device's back
    EXPECT_EQ(testing_support::pixelAt(gl.readBackBuffer(), 1024, 512, 700), 0xFF0000FFu);
    d.release(quad);
}

}  // namespace
