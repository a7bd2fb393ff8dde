// Painting through the real GL device, headless: brush stamps into the painting canvas with the painting
// preset and the canvas view, then compositing and the paper, read back and looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/BlendState.h"
#include "display/Display.h"
#include "support/GlContext.h"
#include "surfaces/RenderPresets.h"

namespace {

using surfaces::Color;
using surfaces::RenderPresets;
using testing_support::pixelAt;

// A stamp of the brush, 2 * halfSize canvas pixels wide, centred on (x, y).
void stamp(surfaces::Brush& brush, float x, float y, float halfSize) {
    gfx::Device* device = display::Display::getDevice();
    ASSERT_NE(device, nullptr);
    device->setTransform(gfx::TransformType::World, gfx::multiply(gfx::scalingMatrix(halfSize, halfSize, 1.0f),
                                                                  gfx::translationMatrix(x, y, 0.0f)));
    brush.draw();
}

// Colour channels within `tolerance` of the expected word (alpha ignored when `withAlpha` is false).
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, bool withAlpha, int tolerance = 2) {
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(CanvasGl, StampsLandWhereTheCanvasViewPutsThemAndCompositeUpright) {
    testing_support::GlDisplay gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    gfx::Device& device = gl.device();

    display::BlendState blendState(device);
    surfaces::Brush brush(device);
    surfaces::Canvas paintCanvas(device, 4);
    surfaces::Canvas compositeCanvas(device, 0);
    surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, testing_support::solidTexture(device, 0xFFFFFFFFu),
                              testing_support::solidTexture(device, 0xFF808080u)};
    ASSERT_NE(set.brushTexture, gfx::TextureId::None);
    ASSERT_NE(set.paperTexture, gfx::TextureId::None);
    RenderPresets presets(device, set);

    // Paint: a red mark in the canvas's top-left quarter, a blue one in its bottom-right quarter.
    presets.beginCanvasPainting();
    presets.usePaintingPreset();
    presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    brush.bind();
    brush.setColor(Color(0xFFFF0000u), 0.0f);
    stamp(brush, 64.0f, 32.0f, 8.0f);
    brush.setColor(Color(0xFF0000FFu), 0.0f);
    stamp(brush, 448.0f, 224.0f, 8.0f);
    paintCanvas.endPaint();

    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> canvas = gl.readTexture(paintCanvas.texture(), &width, &height);
    ASSERT_EQ(width, 512u);
    ASSERT_EQ(height, 256u);
    EXPECT_TRUE(near(pixelAt(canvas, width, 64, 32), 0xFFFF0000u, true));
    EXPECT_TRUE(near(pixelAt(canvas, width, 58, 26), 0xFFFF0000u, true));  // inside the 16 px square
    EXPECT_TRUE(near(pixelAt(canvas, width, 448, 224), 0xFF0000FFu, true));
    EXPECT_TRUE(near(pixelAt(canvas, width, 76, 32), 0x00000000u, true));  // just outside: still cleared
    EXPECT_TRUE(near(pixelAt(canvas, width, 256, 128), 0x00000000u, true));
    EXPECT_TRUE(near(pixelAt(canvas, width, 448, 32), 0x00000000u, true));  // not mirrored
    EXPECT_TRUE(near(pixelAt(canvas, width, 64, 224), 0x00000000u, true));  // not flipped

    // A second painting goes on over the first: no clear.
    presets.beginCanvasPainting();
    presets.usePaintingPreset();
    presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    brush.bind();
    brush.setColor(Color(0xFF00FF00u), 0.0f);
    stamp(brush, 256.0f, 128.0f, 8.0f);
    paintCanvas.endPaint();

    // Composite into the second canvas, then paper and composite onto the back buffer.
    compositeCanvas.beginPaint();
    device.clear(gfx::clearFlag::Target, 0x00000000u, 1.0f, 0);
    presets.setIdentityTransforms();
    presets.drawCanvasQuad(paintCanvas);
    compositeCanvas.endPaint();

    display::beginFrame();
    presets.setIdentityTransforms();
    presets.drawPaperQuad();
    presets.drawCanvasQuad(compositeCanvas);
    const std::vector<std::uint8_t> frame = gl.readBackBuffer();
    display::endFrame();
    ASSERT_EQ(frame.size(), 1024u * 768u * 4u);

    // The canvas covers the 1024 x 768 target: 2 x 3 back-buffer pixels per canvas pixel. Blending by colour
    // over the grey paper: each channel c becomes c * c + paper * (1 - c).
    auto at = [&](std::uint32_t canvasX, std::uint32_t canvasY) {
        return pixelAt(frame, 1024, canvasX * 2, canvasY * 3);
    };
    EXPECT_TRUE(near(at(64, 32), 0xFFFF8080u, false));
    EXPECT_TRUE(near(at(448, 224), 0xFF8080FFu, false));
    EXPECT_TRUE(near(at(256, 128), 0xFF80FF80u, false));
    EXPECT_TRUE(near(at(64, 32 + 12), 0xFF808080u, false));  // paper
    EXPECT_TRUE(near(at(448, 32), 0xFF808080u, false));
    EXPECT_TRUE(near(at(64, 224), 0xFF808080u, false));
    EXPECT_EQ(gl.reporter().count(), 0u);

    device.release(set.brushTexture);
    device.release(set.paperTexture);
}

}  // namespace
