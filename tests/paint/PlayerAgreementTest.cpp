// The painter's simulation against the player itself: a painted file played by tessary-preview (the player's
// playback and layer painting on its GL device) gives the canvas and the screen the painter predicted. The
// player jitters each stroke's corner colours by up to +-25 levels from its random sequence, which the painter
// leaves out, so pixels differ by that noise; over blocks of pixels it averages away. A whole GL run: the
// sanitizer pass leaves it out (see test.sh).

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "PaintFixtures.h"
#include "paint/Picture.h"
#include "strokes/StrokeFile.h"
#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

using paint::Image;

// Means over blocks of `bw` x `bh` pixels.
Image blockMeans(const Image& image, int bw, int bh) {
    Image out(image.width / bw, image.height / bh);
    for (int y = 0; y < out.height * bh; ++y)
        for (int x = 0; x < out.width * bw; ++x)
            for (int c = 0; c < 3; ++c) out.at(x / bw, y / bh)[c] += image.at(x, y)[c] / float(bw * bh);
    return out;
}

// A production of our own: a lopsided brush (a soft wedge, warm-coloured, so that a turned, flipped or
// recoloured stamp would show) and a paper that darkens from left to right.
std::string writeData(const testing_support::ScratchDirectory& dir) {
    std::vector<std::uint8_t> brush(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double u = (x + 0.5) / 64.0, v = (y + 0.5) / 64.0;
            const double inside = std::min({u - 0.1, 0.9 - v, v - 0.2 - 0.5 * u}) * 8.0;
            std::uint8_t* p = &brush[std::size_t(y * 64 + x) * 4];
            p[0] = 255;
            p[1] = static_cast<std::uint8_t>(150 + 100 * u);
            p[2] = static_cast<std::uint8_t>(90 + 60 * v);
            p[3] = static_cast<std::uint8_t>(std::lround(255.0 * std::clamp(inside, 0.0, 1.0)));
        }
    std::vector<std::uint8_t> paper(96 * 72 * 3);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            for (int c = 0; c < 3; ++c) paper[std::size_t(y * 96 + x) * 3 + std::size_t(c)] = std::uint8_t(250 - x - 10 * c);
    std::filesystem::create_directories(dir.file("Data"));
    EXPECT_NE(stbi_write_tga(dir.file("Data/brushA1.tga").c_str(), 64, 64, 4, brush.data()), 0);
    EXPECT_NE(stbi_write_jpg(dir.file("Data/canvas.jpg").c_str(), 96, 72, 3, paper.data(), 95), 0);
    return dir.path().string();
}

// Per channel differences, sorted, and the mean signed one.
std::vector<float> sortedDifferences(const Image& a, const Image& b, double* bias) {
    std::vector<float> d(a.rgb.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        sum += a.rgb[i] - b.rgb[i];
        d[i] = std::abs(a.rgb[i] - b.rgb[i]);
    }
    *bias = sum / double(d.size());
    std::sort(d.begin(), d.end());
    return d;
}

TEST(WholeRunPainterAndPlayer, PlayerPaintsTheCanvasAndScreenThePainterSimulated) {
    testing_support::ScratchDirectory dir;
    const std::string dataDir = writeData(dir);
    paint::PaintData data;
    std::string error;
    ASSERT_TRUE(paint::loadPaintData(dataDir, &data, &error)) << error;
    paint::PainterOptions options = paint_test::quickOptions(paint::Method::Optimized, paint::Target::Screen);
    options.maxStrokes = {60, 200, 400};
    options.colorFactor = 2.0f;  // as the opening sequence draws
    const paint::Painter painter(options, data);
    const paint::PaintedPicture painted = painter.paintPicture(paint_test::shapesPicture());
    const std::string file = dir.file("k.stroke");
    ASSERT_TRUE(strokes::writeStrokeFile(file, painted.strokes[0], painted.strokes[1], painted.strokes[2]).ok);

    const std::string preview = testing_support::builtProgram("tessary-preview");
    const auto canvasRun = testing_support::runProgram(
        {preview, "--data", dataDir, "--color-factor", "2", "--canvas-only", file, "-o", dir.file("canvas.png")});
    ASSERT_EQ(canvasRun.exitCode, 0) << canvasRun.err;
    const auto frameRun = testing_support::runProgram(
        {preview, "--data", dataDir, "--color-factor", "2", file, "-o", dir.file("frame.png")});
    ASSERT_EQ(frameRun.exitCode, 0) << frameRun.err;
    Image canvas, frame;
    ASSERT_TRUE(paint::loadPicture(dir.file("canvas.png"), &canvas, &error)) << error;
    ASSERT_TRUE(paint::loadPicture(dir.file("frame.png"), &frame, &error)) << error;
    ASSERT_EQ(canvas.width, 512);
    ASSERT_EQ(frame.width, 1024);

    // Every stamp's colour is the stroke's colour jittered by at most 25 x 230 / 255 = 22.5 levels, and a blend
    // of such stamps over such a canvas strays no further: where geometry, texture and blending agree, no pixel
    // differs by more (and a stamp out of place would).
    double bias = 0.0;
    const std::vector<float> canvasDiff = sortedDifferences(canvas, paint::canvasColors(painted.canvas), &bias);
    EXPECT_LE(canvasDiff.back(), 24.0f);
    EXPECT_LE(canvasDiff[canvasDiff.size() / 2], 8.0f);
    EXPECT_LT(std::abs(bias), 1.5);
    // The frame shows each canvas pixel as a 2 x 3 block of the 1024 x 768 screen; the paper is sampled there,
    // so compare over blocks.
    double screenBias = 0.0;
    const std::vector<float> screenDiff = sortedDifferences(blockMeans(blockMeans(frame, 2, 3), 8, 8),
                                                            blockMeans(painter.screenOf(painted.canvas), 8, 8),
                                                            &screenBias);
    EXPECT_LE(screenDiff[screenDiff.size() / 2], 4.0f);
    EXPECT_LT(std::abs(screenBias), 2.0);
    std::printf("canvas: largest %.0f, median %.0f, bias %.2f; screen blocks: median %.1f, bias %.2f\n",
                canvasDiff.back(), canvasDiff[canvasDiff.size() / 2], bias, screenDiff[screenDiff.size() / 2],
                screenBias);
}

}  // namespace
