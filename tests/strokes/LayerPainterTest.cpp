/*
 * Pins how strokes::paintLayer turns the strokes of a level pool into draw calls, and how
 * strokeColor tints a stroke. The paintLayer tests fill strokes through PaintingFixture, call
 * paint, and then check the recorded device calls, the strokes that still hold points or the count
 * in playback.strokesThisFrame. Painting empties the strokes it handles, so what is left in a pool
 * tells how far a call got before a budget stopped it. The count runs on from one paint to the
 * next until a test resets it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PaintingFixture.h"
#include "gfx/Matrix.h"
#include "strokes/LayerPainter.h"
#include "surfaces/RandomSource.h"

namespace {

using strokes::strokeColor;
using strokes_test::PaintingFixture;

// GoogleTest builds a new object for each test, so changed budgets, factors and pools do not carry
// over. The random source is not part of the fixture.
struct LayerPainter : ::testing::Test, PaintingFixture {};

TEST(StrokeColor, ScalesGreenAndRedAsSignedBytesAndReplacesAlpha) {
    struct Case {
        std::uint8_t in;
        float factor;
        std::uint8_t out;
    };
    // Bytes count as signed and products are clamped to -128..127: 0x50 is 80, and 80 * 2 = 160
    // becomes 127 (0x7F); 0xC0 is -64, and -64 * 2 = -128 is 0x80. A factor of 0 leaves the byte
    // as it is instead of clearing it.
    const Case cases[] = {
        {0x30, 2.0f, 0x60}, {0x50, 2.0f, 0x7F}, {0xC0, 2.0f, 0x80}, {0xF0, 2.0f, 0xE0},
        {0x50, 0.0f, 0x50}, {0xC0, 0.0f, 0xC0}, {0x50, 1.0f, 0x50}, {0xC0, 1.0f, 0xC0},
        {0x7F, 0.5f, 0x3F},  // 63.5 truncates toward zero
        {0x81, 0.5f, 0xC1},  // -127 * 0.5 = -63.5 truncates to -63
        {0x10, -1.0f, 0xF0}, {0x80, -1.0f, 0x7F},
    };
    for (const Case& c : cases) {
        // Alpha goes in as 0x12 and must come out as 230, so an alpha merely passed through would
        // show.
        const surfaces::Color in = surfaces::Color::fromBytes(c.in, c.in, 0xA5, 0x12);
        const surfaces::Color out = strokeColor(in, 230, c.factor);
        EXPECT_EQ(out.green(), c.out) << std::hex << int(c.in) << " * " << c.factor;
        EXPECT_EQ(out.red(), c.out) << std::hex << int(c.in) << " * " << c.factor;
        EXPECT_EQ(out.blue(), 0xA5);
        EXPECT_EQ(out.alpha(), 230);
    }
}

TEST_F(LayerPainter, SetsViewPresetAndBrushBindingFirst) {
    fill(pool(3).stroke(0), 2);
    paint(3, 230);
    const std::vector<std::string> calls = device.callStrings();
    const std::string vb = std::to_string(static_cast<std::uint32_t>(brush.vertexBuffer()));
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "setTransform(2)");
    EXPECT_EQ(calls[1], "setTransform(3)");
    const auto bind = std::find(calls.begin(), calls.end(), "setStreamSource(0, " + vb + ", 0, 32)");
    ASSERT_NE(bind, calls.end());
    EXPECT_EQ(*(bind + 1), "setFvf(578)");
    // A search that finds nothing returns end(), which is not before bind, so a missing texture
    // call fails here as well.
    const auto texture = std::find(calls.begin(), calls.end(), "setTexture(0, 901)");
    EXPECT_LT(texture, bind);
    EXPECT_LT(bind, std::find(calls.begin(), calls.end(), "setTransform(256)"));
    EXPECT_EQ(blendState.srcBlend(), gfx::blend::SrcAlpha);
    EXPECT_EQ(blendState.destBlend(), gfx::blend::InvSrcAlpha);
    EXPECT_EQ(blendState.colorOp(0), gfx::textureOp::BlendDiffuseAlpha);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(LayerPainter, TwoPointStrokeStampsFourTurnedQuadsAlongItsFirstSegment) {
    fill(pool(3).stroke(0), 2, 100.0f, 50.0f);  // (100, 50) to (110, 50)
    // With x advancing by 10 and y by 20, swapped axes would show.
    pool(3).stroke(0).points[1].y = 70.0f;      // (100, 50) to (110, 70)
    paint(3, 230);

    const std::vector<gfx::Matrix> world = worlds();
    ASSERT_EQ(world.size(), 4u);
    EXPECT_EQ(device.count("drawPrimitive"), 4u);
    EXPECT_EQ(device.callStrings("drawPrimitive")[0], "drawPrimitive(5, 0, 2)");
    const float k = 32.4f;  // 1.35 * 8 * 3: level 3 is 64 x 32 over 512 x 256
    // The stamps sit at t = 0, 0.25, 0.5 and 0.75: (100, 50), (102.5, 55), (105, 60) and (107.5,
    // 65).
    for (int i = 0; i < 4; ++i) {
        const float t = 0.25f * float(i);
        const gfx::Vec3 centre = gfx::transformPoint(world[i], {0, 0, 0});
        EXPECT_FLOAT_EQ(centre.x, 100.0f + 10.0f * t) << i;
        EXPECT_FLOAT_EQ(centre.y, 50.0f + 20.0f * t) << i;
        // Sending the unit axes through the matrix and subtracting the centre leaves only scale
        // and turn: a vector of length k, turned by i radians.
        const gfx::Vec3 right = gfx::transformPoint(world[i], {1, 0, 0});
        const gfx::Vec3 up = gfx::transformPoint(world[i], {0, 1, 0});
        EXPECT_NEAR(right.x - centre.x, k * std::cos(float(i)), 1e-4) << i;
        EXPECT_NEAR(right.y - centre.y, k * std::sin(float(i)), 1e-4) << i;
        EXPECT_NEAR(up.x - centre.x, -k * std::sin(float(i)), 1e-4) << i;
        EXPECT_NEAR(up.y - centre.y, k * std::cos(float(i)), 1e-4) << i;
    }
    EXPECT_TRUE(pool(3).stroke(0).empty());
}

TEST_F(LayerPainter, RotationFollowsSegmentAndStep) {
    fill(pool(1).stroke(0), 4);  // three segments: angles 0..3, 1..4, 2..5
    paint(1, 230);
    const std::vector<gfx::Matrix> world = worlds();
    ASSERT_EQ(world.size(), 12u);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            const gfx::Matrix& m = world[static_cast<std::size_t>(j * 4 + i)];
            const float angle = std::atan2(m.m[0][1], m.m[0][0]);
            // atan2 answers within -pi..pi while the expected angle reaches 5, so whole turns are
            // taken out first. For j = 2, i = 3 it gives about -1.283; minus 5 that is -6.283, one
            // full turn, and the remainder is 0.
            EXPECT_NEAR(std::remainder(angle - float(j + i), 2.0f * float(M_PI)), 0.0, 1e-5) << j << "," << i;
            // The segment's end point is the next segment's first centre; the stroke's last point is never one.
            EXPECT_FLOAT_EQ(m.m[3][0], 100.0f + 10.0f * float(j) + 2.5f * float(i));
        }
}

TEST_F(LayerPainter, QuadSizeFollowsLevelAndSizeFactor) {
    struct Case {
        int level;
        float sizeFactor;
        float halfSize;
    };
    for (const Case c : {Case{3, 1.0f, 32.4f}, Case{2, 1.0f, 10.8f}, Case{1, 1.0f, 2.7f}, Case{2, 0.5f, 5.4f}}) {
        // Without this, worlds() would begin with the matrices of the previous case. The pool
        // needs no clearing, even with level 2 used twice, since painting empties the stroke.
        device.clearCalls();
        sizeFactor = c.sizeFactor;
        fill(pool(c.level).stroke(0), 2);
        paint(c.level, 230);
        const std::vector<gfx::Matrix> world = worlds();
        ASSERT_FALSE(world.empty());
        // The first stamp has angle 0, so the matrix diagonal holds the bare half sizes.
        EXPECT_FLOAT_EQ(world[0].m[0][0], c.halfSize) << c.level;
        EXPECT_FLOAT_EQ(world[0].m[1][1], c.halfSize) << c.level;
    }
}

TEST_F(LayerPainter, StrokeColourIsJitteredPerCorner) {
    colorFactor = 2.0f;
    fill(pool(2).stroke(0), 2, 0, 0, 0x11C05030u);  // red 0xC0, green 0x50, blue 0x30
    // This is a copy, and it must be taken before painting: jitterColor advances it through the
    // same draws that paintLayer makes on the shared source.
    surfaces::RandomSource expected = surfaces::randomSource();
    paint(2, 230);
    const surfaces::Color tinted(0xE6807F30u);  // alpha 230, red -128, green 127, blue kept
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(brush.vertex(corner).diffuse, surfaces::jitterColor(tinted, 100.1f, expected).value) << corner;
    EXPECT_EQ(surfaces::randomSource().state, expected.state);  // twelve draws per stroke, no more
}

TEST_F(LayerPainter, OnePointStrokeStampsNothingButIsEmptiedAndCounted) {
    // With room for one stroke, the one-point stroke uses up the level's budget though it draws
    // nothing, and stroke 1 has to wait for another call.
    playback.budgets.level[3] = 1;
    fill(pool(3).stroke(0), 1);
    fill(pool(3).stroke(1), 2);
    paint(3, 230);
    EXPECT_EQ(device.count("drawPrimitive"), 0u);
    EXPECT_EQ(filled(pool(3)), std::vector<int>{1});
}

TEST_F(LayerPainter, LevelBudgetSpreadsAPoolOverCalls) {
    for (int i = 0; i < 120; ++i) fill(pool(3).stroke(i), 2);
    // The player's budget for level 3 is 50 strokes a call, so strokes 50 to 119 remain.
    const std::vector<int> firstLeft = [] {
        std::vector<int> v;
        for (int i = 50; i < 120; ++i) v.push_back(i);
        return v;
    }();
    paint(3, 230);
    EXPECT_EQ(filled(pool(3)), firstLeft);
    EXPECT_EQ(playback.strokesThisFrame, 49u);  // the stroke that fills the level's budget is not counted
    EXPECT_EQ(device.count("drawPrimitive"), 200u);

    // Stands in for the start of a new frame; otherwise the counts would add up across the calls.
    // The last call has just 20 strokes left, never fills the level's budget, and so counts all
    // 20.
    playback.strokesThisFrame = 0;
    paint(3, 230);
    EXPECT_EQ(filled(pool(3)).front(), 100);
    EXPECT_EQ(playback.strokesThisFrame, 49u);

    playback.strokesThisFrame = 0;
    paint(3, 230);
    EXPECT_TRUE(filled(pool(3)).empty());
    EXPECT_EQ(playback.strokesThisFrame, 20u);
    EXPECT_EQ(device.count("drawPrimitive"), 480u);
}

TEST_F(LayerPainter, EmptyStrokesAreSkippedWithoutCounting) {
    // Strokes 0 and 5 use up the budget of 2. If the empty stroke 1 counted, stroke 5 would be
    // left over too.
    playback.budgets.level[2] = 2;
    for (int i : {0, 5, 10}) fill(pool(2).stroke(i), 2);
    paint(2, 230);
    EXPECT_EQ(filled(pool(2)), std::vector<int>{10});
    EXPECT_EQ(playback.strokesThisFrame, 1u);
}

TEST_F(LayerPainter, FrameBudgetStopsAcrossLayers) {
    // The budget check has to hold for counts beyond the limit, not just equal to it: the second
    // call raises the count from 5 to 6 and must still stop there.
    playback.budgets.frame = 5;
    for (int i = 0; i < 10; ++i) {
        fill(pool(3).stroke(i), 2);
        fill(pool(2).stroke(i), 2);
    }
    paint(3, 230);  // counts 1, 2, 3, 4, 5: stops at the frame budget
    EXPECT_EQ(filled(pool(3)).size(), 5u);
    EXPECT_EQ(playback.strokesThisFrame, 5u);
    paint(2, 230);  // the budget is already spent, but a call always draws its first stroke
    EXPECT_EQ(filled(pool(2)).size(), 9u);
    EXPECT_EQ(playback.strokesThisFrame, 6u);
}

TEST(LayerPainterWithoutLevels, ReportsAndPaintsAtTheFullPyramidSize) {
    // Built by hand because TEST_F cannot pass constructor arguments; the 0 asks for a pyramid
    // without levels.
    PaintingFixture f(10, 0);
    PaintingFixture::fill(f.pool(3).stroke(0), 2);
    f.paint(3, 230);
    EXPECT_EQ(f.display.reporter().countAsserts("SourceImage::getLevel\nOut of bounds."), 1u);
    const std::vector<gfx::Matrix> world = f.worlds();
    ASSERT_EQ(world.size(), 4u);
    // The same half size as with a complete pyramid, so the failed level lookup does not change
    // the scale.
    EXPECT_FLOAT_EQ(world[0].m[0][0], 32.4f);
    EXPECT_TRUE(f.pool(3).stroke(0).empty());
}

}  // namespace
