// The example stroke painted at level 3 on the real GL device: paint lands around the stroke, nowhere far from
// it, and shows up in the composited frame where the canvas maps it. Set TESSARY_STROKES_DUMP to a folder to keep
// the canvas and the frame as PNG files.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "StrokeTestFiles.h"
#include "display/BlendState.h"
#include "display/Display.h"
#include "strokes/FileReader.h"
#include "strokes/LayerPainter.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokePool.h"
#include "support/GlContext.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"

namespace {

using testing_support::pixelAt;

// A soft round brush: white, opaque in the middle, fading to nothing at radius 32 of 64.
std::vector<std::uint8_t> roundBrush() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r = std::hypot(x - 31.5, y - 31.5) / 32.0;
            const double a = r >= 1.0 ? 0.0 : (r < 0.6 ? 1.0 : (1.0 - r) / 0.4);
            rgba.insert(rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255))});
        }
    return rgba;
}

TEST(LayerPaintingGl, ExampleStrokeLandsAroundItsPath) {
    testing_support::GlDisplay gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    strokes_test::ScratchDir dir;
    const std::string brushFile = dir.file("brush.png");
    const std::vector<std::uint8_t> brushPixels = roundBrush();
    ASSERT_NE(stbi_write_png(brushFile.c_str(), 64, 64, 4, brushPixels.data(), 64 * 4), 0);
    gfx::TextureId brushTexture = gfx::TextureId::None;
    ASSERT_EQ(gl.device().createTextureFromFile(brushFile.c_str(), &brushTexture), gfx::Ok);

    display::BlendState blendState(gl.device());
    surfaces::Brush brush(gl.device());
    surfaces::Canvas paintCanvas(gl.device(), 1);
    surfaces::SourceImage levelCanvas(gl.device(), 4);
    surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, brushTexture, gfx::TextureId::None};
    surfaces::RenderPresets presets(gl.device(), set);
    strokes::StrokePool level3(10);
    std::vector<std::uint8_t> block(strokes::kStrokeBlockSize, 0);
    std::copy(strokes_test::exampleFileBytes().begin(), strokes_test::exampleFileBytes().end(), block.begin());
    strokes::MemoryReader reader(block.data(), static_cast<std::int32_t>(block.size()));
    level3.readStrokeSet(reader);

    std::uint32_t strokesThisFrame = 0;
    const strokes::PaintingTools tools{levelCanvas, brush, presets, paintCanvas};
    presets.beginCanvasPainting();
    strokes::paintLayer(&level3, 3, strokes::LayerLook{}, strokes::playerBudgets(), strokesThisFrame, tools);
    paintCanvas.endPaint();
    EXPECT_TRUE(level3.stroke(0).empty());

    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> canvas = gl.readTexture(paintCanvas.texture(), &w, &h);
    ASSERT_EQ(w, 512u);
    ASSERT_EQ(h, 256u);

    // Stamp centres (10, 20), (15, 25), (20, 30), (25, 35); each quad reaches at most 32.4 * sqrt 2 from its
    // centre, and the round brush only 32.4.
    const auto distance = [](double x, double y) {
        double best = 1e9;
        for (int i = 0; i < 4; ++i) best = std::min(best, std::hypot(x - (10 + 5 * i), y - (20 + 5 * i)));
        return best;
    };
    std::size_t painted = 0, strayed = 0;
    double red = 0, green = 0, blue = 0, weight = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t p = pixelAt(canvas, w, x, y);
            const double d = distance(x + 0.5, y + 0.5);
            const std::uint32_t alpha = p >> 24;
            if (alpha > 0) {
                ++painted;
                if (d > 34.0) ++strayed;
            }
            if (d < 12.0) {
                // Later stamps' soft edges blend over the alpha of earlier ones too, so it is not always 255.
                EXPECT_GT(alpha, 100u) << x << "," << y;
                red += (p >> 16) & 0xFF;
                green += (p >> 8) & 0xFF;
                blue += p & 0xFF;
                weight += 1;
            }
        }
    EXPECT_EQ(strayed, 0u);
    EXPECT_GT(painted, 3000u);  // four overlapping discs of radius ~32 minus the part beyond the canvas edge
    // The stroke's colour (red 0x30, green 0x20, blue 0x10) with a tenth of the white brush mixed in, jittered.
    EXPECT_NEAR(red / weight, 0.9 * 0x30 + 25.5, 30.0);
    EXPECT_NEAR(green / weight, 0.9 * 0x20 + 25.5, 30.0);
    EXPECT_NEAR(blue / weight, 0.9 * 0x10 + 25.5, 30.0);

    // Composite onto the back buffer: canvas (x, y) lands at frame (2x, 3y).
    display::beginFrame();
    presets.setIdentityTransforms();
    presets.useDefaultState();
    presets.drawCanvasQuad(paintCanvas);
    const std::vector<std::uint8_t> frame = gl.readBackBuffer();
    display::endFrame();
    EXPECT_NE(pixelAt(frame, 1024, 40, 90) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(pixelAt(frame, 1024, 600, 500), 0u);
    EXPECT_EQ(pixelAt(frame, 1024, 40, 767 - 90), 0u);

    if (const char* dump = std::getenv("TESSARY_STROKES_DUMP")) {
        testing_support::writePng(std::string(dump) + "/stroke-canvas.png", canvas, w, h);
        testing_support::writePng(std::string(dump) + "/stroke-frame.png", frame, 1024, 768);
    }
    EXPECT_EQ(gl.reporter().count(), 0u);
}

}  // namespace
