// Presentation: the back buffer reaches the window scaled to fit with its aspect kept, black bars beside it, the
// right way up, on both devices. On the offscreen driver the GL window is a single-buffered pbuffer and the CPU
// device's window has a plain surface, so what present() drew can be read from the window afterwards.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceScene.h"
#include "display/Display.h"
#include "platform/Window.h"

namespace {

using testing_support::DeviceKind;

class Present : public gfx_test::DeviceScene, public ::testing::WithParamInterface<DeviceKind> {
protected:
    Present() : DeviceScene(GetParam(), 1280, 720) {}

    // A pixel of what the window shows, 0xFFRRGGBB, counted from the top-left.
    std::uint32_t windowPixel(int x, int yFromTop) {
        const platform::DrawableSize size = rig.window().drawableSize();
        if (GetParam() == DeviceKind::Gl) {
            std::uint8_t p[4] = {};
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadPixels(x, size.height - 1 - yFromTop, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, p);
            rig.glDevice()->forgetGlState();  // the read bound the window's framebuffer behind the device's back
            return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | 0xFF000000u;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(rig.window().sdl());
        if (!surface || x >= surface->w || yFromTop >= surface->h) return 0;
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const std::uint8_t*>(surface->pixels) + yFromTop * surface->pitch + x * 4, 4);
        return word | 0xFF000000u;
    }
};
INSTANTIATE_TEST_SUITE_P(, Present, ::testing::Values(DeviceKind::Gl, DeviceKind::Cpu), gfx_test::deviceParamName);

TEST_P(Present, WideWindowGetsBarsAndAnUprightFrame) {
    const platform::DrawableSize size = rig.window().drawableSize();
    ASSERT_EQ(size.width, 1280);
    ASSERT_EQ(size.height, 720);
    EXPECT_FALSE(rig.window().vsyncHonoured());  // offscreen has no display to wait for, a surface never does
    EXPECT_EQ(rig.window().hasOpenGl(), GetParam() == DeviceKind::Gl);

    display::beginFrame();
    // Top half red (a quad), bottom half blue (the clear).
    device().clear(gfx::clearFlag::Target, 0xFF0000FFu, 1.0f, 0);
    setStage0(gfx::textureOp::SelectArg2, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    setColor(0xFFFF0000u);
    drawRect(-1, 0, 1, 1);
    display::endFrame();

    // 1024 x 768 scaled by 720 / 768 is 960 x 720, centred: bars of 160 pixels left and right.
    EXPECT_EQ(windowPixel(80, 360), 0xFF000000u) << "left bar";
    EXPECT_EQ(windowPixel(1200, 360), 0xFF000000u) << "right bar";
    EXPECT_EQ(windowPixel(640, 100), 0xFFFF0000u) << "top of the frame";
    EXPECT_EQ(windowPixel(640, 620), 0xFF0000FFu) << "bottom of the frame";
    EXPECT_EQ(windowPixel(170, 100), 0xFFFF0000u) << "just inside the left edge";
    EXPECT_EQ(testing_support::pixelAt(rig.readBackBuffer(), 1024, 512, 700), 0xFF0000FFu);
}

TEST_P(Present, AMarkInACanvasTopLeftIsShownTopLeft) {
    // A canvas (512 x 256 render target) gets a white mark at canvas (8..40, 8..40) through the canvas view;
    // drawn over the whole back buffer and presented, the mark is at the window's top-left.
    gfx::TextureId canvas = gfx::TextureId::None;
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    ASSERT_EQ(device().createTexture(512, 256, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &canvas), gfx::Ok);
    ASSERT_EQ(device().createRenderToSurface(512, 256, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass), gfx::Ok);
    ASSERT_EQ(device().getSurfaceLevel(canvas, 0, &surface), gfx::Ok);
    ASSERT_EQ(device().beginRenderToSurface(pass, surface), gfx::Ok);
    device().clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0);
    device().setTransform(gfx::TransformType::View,
                          gfx::multiply(gfx::translationMatrix(-256, -128, 0), gfx::scalingMatrix(1.0f / 256, -1.0f / 128, 1)));
    setStage0(gfx::textureOp::SelectArg2, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    setColor(0xFFFFFFFFu);
    drawQuad(gfx::multiply(gfx::scalingMatrix(16, 16, 1), gfx::translationMatrix(24, 24, 0)));
    ASSERT_EQ(device().endRenderToSurface(pass), gfx::Ok);

    display::beginFrame();
    device().setTransform(gfx::TransformType::View, gfx::identityMatrix());
    device().setTexture(0, canvas);
    setStage0(gfx::textureOp::SelectArg1, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    drawQuad(gfx::identityMatrix());
    display::endFrame();

    // Canvas (24, 24) is back buffer (48, 72), window (160 + 48 * 0.9375, 72 * 0.9375) = (205, 67).
    EXPECT_EQ(windowPixel(205, 67), 0xFFFFFFFFu) << "top-left";
    EXPECT_EQ(windowPixel(205, 720 - 67), 0xFF000000u) << "bottom-left";
    EXPECT_EQ(windowPixel(1280 - 205, 67), 0xFF000000u) << "top-right";
    device().release(surface);
    device().release(pass);
    device().release(canvas);
}

// A window the back buffer's size shows it pixel for pixel: a grid of cells of their own colours, whose every
// edge a shift or a blur would change.
class PresentOneToOne : public gfx_test::DeviceScene, public ::testing::WithParamInterface<DeviceKind> {
protected:
    PresentOneToOne() : DeviceScene(GetParam(), 1024, 768) {}
};
INSTANTIATE_TEST_SUITE_P(, PresentOneToOne, ::testing::Values(DeviceKind::Gl, DeviceKind::Cpu),
                         gfx_test::deviceParamName);

TEST_P(PresentOneToOne, TheWindowShowsTheBackBufferAsItIs) {
    display::beginFrame();
    device().clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0);
    setStage0(gfx::textureOp::SelectArg2, gfx::textureArg::Texture, gfx::textureArg::Diffuse);
    std::uint32_t seed = 12345u;
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 32; ++column) {
            seed = seed * 1664525u + 1013904223u;
            setColor(0xFF000000u | (seed >> 8));
            const float x0 = -1.0f + column / 16.0f, y0 = -1.0f + row / 12.0f;
            drawRect(x0, y0, x0 + 1.0f / 16.0f, y0 + 1.0f / 12.0f);
        }
    display::endFrame();

    const std::vector<std::uint8_t> back = rig.readBackBuffer();
    ASSERT_EQ(back.size(), std::size_t{1024} * 768 * 4);
    std::vector<std::uint32_t> shown(std::size_t{1024} * 768);
    if (GetParam() == DeviceKind::Gl) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, 1024, 768, GL_BGRA, GL_UNSIGNED_BYTE, shown.data());
        rig.glDevice()->forgetGlState();
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(rig.window().sdl());
        ASSERT_TRUE(surface && surface->w == 1024 && surface->h == 768);
        for (int y = 0; y < 768; ++y)
            std::memcpy(&shown[std::size_t(767 - y) * 1024],
                        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, 1024 * 4);
    }
    int wrong = 0;
    for (int y = 0; y < 768 && wrong < 5; ++y)
        for (int x = 0; x < 1024 && wrong < 5; ++x) {
            std::uint32_t expected = 0;
            std::memcpy(&expected, &back[(std::size_t(y) * 1024 + x) * 4], 4);
            // GL rows come bottom first, the surface's were turned to match.
            const std::uint32_t actual = shown[std::size_t(767 - y) * 1024 + x];
            if ((actual | 0xFF000000u) != (expected | 0xFF000000u)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): shown " << std::hex << actual << ", back buffer "
                              << expected;
                ++wrong;
            }
        }
    // The cells differ, so the comparison would see a shift.
    EXPECT_NE(back[0], back[(std::size_t(767) * 1024 + 1023) * 4]);
}

}  // namespace
