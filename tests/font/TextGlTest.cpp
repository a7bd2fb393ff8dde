// Text painted through the real GL device, headless: a glyph lands on the canvas where its pen puts it, row 0
// of the glyph grid at the pen's y, canvas y running downwards.
#include <gtest/gtest.h>

#include <vector>

#include "FontFiles.h"
#include "display/BlendState.h"
#include "display/Display.h"
#include "font/StrokeFontWriter.h"
#include "support/GlContext.h"
#include "surfaces/RandomSource.h"
#include "surfaces/RenderPresets.h"

namespace {

using testing_support::pixelAt;

TEST(TextGl, GlyphLandsAtThePenOnTheCanvas) {
    testing_support::GlDisplay gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    display::BlendState blendState(gl.device());
    surfaces::Brush brush(gl.device());
    surfaces::Canvas canvas(gl.device(), 1);
    surfaces::PaintingSet set{&blendState, &brush, &canvas, testing_support::solidTexture(gl.device(), 0xFFFFFFFFu), gfx::TextureId::None};
    ASSERT_NE(set.brushTexture, gfx::TextureId::None);
    surfaces::RenderPresets presets(gl.device(), set);
    font::StrokeFontWriter writer;
    font_test::loadBytes(writer, font_test::crlf({"a", "*", ".", "!"}));
    gl.reporter().clear();  // the memory reader's report of reading the block's last byte
    surfaces::randomSource().state = 1;

    presets.beginCanvasPainting();  // the run's first painting: transparent black
    brush.bind();
    brush.setColor(surfaces::Color(0xFFFF0000u), 0.0f);
    presets.setCanvasView(0.0f, 0.0f, 0.0f, 1.0f);
    presets.usePaintingPreset();
    // The mark is grid point (1, 0): canvas (105, 50). Places shake by at most 0.3 x 5 = 1.5 px and the tail
    // runs 2 px right and 0.5 px down; each stamp covers 4 px around its place.
    writer.drawText("a", brush, 100.0f, 50.0f, 5.0f, 4.0f);
    canvas.endPaint();

    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = gl.readTexture(canvas.texture(), &width, &height);
    ASSERT_EQ(width, 512u);
    ASSERT_EQ(height, 256u);
    EXPECT_EQ(pixelAt(pixels, width, 105, 50) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(pixelAt(pixels, width, 106, 51) & 0x00FFFFFFu, 0x00FF0000u);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{105, 60}, {95, 50}, {115, 50}, {105, 40},
                                                                {105, 205}, {105, 206}})
        EXPECT_EQ(pixelAt(pixels, width, x, y) & 0x00FFFFFFu, 0u) << x << ", " << y;
    EXPECT_EQ(gl.reporter().count(), 0u);
    gl.device().release(set.brushTexture);
}

}  // namespace
