/*
 * Checks text drawing in two stages: first the glyph coverage that a line of text leaves in a BGRA
 * buffer, then the pixels read from a GL back buffer after a writer has drawn through a brush and
 * a blend state. The first stage runs on a recording display. The second needs a working GL
 * display and brackets the drawing with beginFrame and endFrame before it reads the frame back.
 */
#include <gtest/gtest.h>

#include "demo/FontWriter.h"
#include "display/BlendState.h"
#include "display/Display.h"
#include "support/GlContext.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Brush.h"

namespace {

TEST(FontWriter, RasterisesGlyphCoverageIntoTheLine) {
    testing_support::RecordingDisplay display;
    demo::FontWriter writer(display.device(), 1024, 768);
    ASSERT_TRUE(writer.valid()) << "Liberation Sans Bold at " << demo::FontWriter::kFontPath;
    EXPECT_EQ(writer.area().right, 1024);
    EXPECT_EQ(writer.area().bottom, 768);
    const int width = writer.rasterize("Hud 12.5 ms");
    EXPECT_GT(width, 60);
    EXPECT_LT(width, 200);
    int covered = 0;
    const auto& line = writer.lineBgra();
    // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4; the comparison
    // adds 1 for a pixel more than half covered.
    for (std::size_t i = 3; i < line.size(); i += 4) covered += line[i] > 128;
    EXPECT_GT(covered, 150);
    // Nothing lands right of the text.
    for (int y = 0; y < demo::FontWriter::kLineHeight; ++y)
        for (int x = width + 2; x < demo::FontWriter::kLineWidth; ++x)
            ASSERT_EQ(line[(static_cast<std::size_t>(y) * demo::FontWriter::kLineWidth + x) * 4 + 3], 0);
    // A line longer than the texture is cut, never written past it.
    EXPECT_LE(writer.rasterize(std::string(400, 'W').c_str()), demo::FontWriter::kLineWidth);
}

TEST(FontWriter, DrawsReadableTextOnTheBackBuffer) {
    testing_support::GlDisplay gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    demo::FontWriter writer(gl.device(), 1024, 768);
    surfaces::Brush brush(gl.device());
    display::BlendState blend(gl.device());
    display::beginFrame();
    gl.device().clear(gfx::clearFlag::Target, 0xFFFFFFFFu, 1.0f, 0);
    writer.drawText("frame 120  OpeningSequence", 8, 6, 0xFF000000u, brush, blend);
    display::endFrame();
    const std::vector<std::uint8_t> frame = gl.readBackBuffer();
    testing_support::writePng(std::string(TESSARY_BINARY_DIR) + "/hud.png", frame, 1024, 768);
    int dark = 0;
    // The clear was opaque white and the text is black, so a low byte under 100 marks a pixel that
    // is mostly covered by text.
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) dark += (testing_support::pixelAt(frame, 1024, x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 300) << "text in the top-left corner";
    int elsewhere = 0;
    for (std::uint32_t y = 100; y < 768; y += 4)
        for (std::uint32_t x = 0; x < 1024; x += 4) elsewhere += (testing_support::pixelAt(frame, 1024, x, y) & 0xFF) < 250;
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(gl.reporter().count(), 0u);
}

}  // namespace
