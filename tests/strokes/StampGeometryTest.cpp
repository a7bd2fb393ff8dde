// The stamp geometry that every drawer shares: where the stamps of a stroke land, to the bit, and that layer
// painting, the stroke font and the spline strokes set exactly the world matrices the geometry gives.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "PaintingFixture.h"
#include "font/SplineStroke.h"
#include "font/StrokeFontWriter.h"
#include "gfx/Matrix.h"
#include "strokes/MemoryReader.h"
#include "strokes/StampGeometry.h"
#include "surfaces/RandomSource.h"

namespace {

using strokes::Stamp;

// Just x and y, which is all forEachStamp needs from a point; it accepts this type as well as
// others.
struct Point {
    float x, y;
};

// Collects the stamps in the order the geometry hands them out, segment by segment, which the
// index arithmetic in the tests relies on.
std::vector<Stamp> stampsOf(const std::vector<Point>& points, strokes::StampSize size) {
    std::vector<Stamp> out;
    strokes::forEachStamp(points.data(), static_cast<int>(points.size()), size,
                          [&](const Stamp& s) { out.push_back(s); });
    return out;
}

// Compares bit patterns instead of values, so a difference of one unit in the last place fails,
// and so does 0 against -0, which == would accept.
bool sameBits(const gfx::Matrix& a, const gfx::Matrix& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::bit_cast<std::uint32_t>(a.m[i][j]) != std::bit_cast<std::uint32_t>(b.m[i][j])) return false;
    return true;
}

TEST(StampGeometry, LevelHalfSizesAreThePlayersRoundedProducts) {
    struct Case {
        int level;
        float sizeFactor;
        std::uint32_t bits;  // the float the player's left-to-right product gives
    };
    // The half size is 1.35 * (full size / level size) * level * factor. Level 2 with factor 1.5
    // gives 1.35 * 4 * 2 * 1.5 = 16.2. The bits depend on the order of the multiplications,
    // because each step rounds.
    const Case cases[] = {
        {3, 1.0f, 0x4201999au},  // 32.4
        {2, 1.0f, 0x412ccccdu},  // 10.8
        {1, 1.0f, 0x402ccccdu},  // 2.7
        {2, 1.5f, 0x4181999au},  // 16.2
        {0, 1.0f, 0x00000000u},  // level 0 has no size
    };
    for (const Case& c : cases) {
        const strokes::StampSize size = strokes::levelStampSize(c.level, c.sizeFactor);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(size.halfWidth), c.bits) << c.level << " x " << c.sizeFactor;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(size.halfHeight), c.bits) << c.level << " x " << c.sizeFactor;
    }
    // A level pyramid that is not halved each level gives each axis its own ratio.
    const strokes::StampSize odd = strokes::levelStampSize(1, 2.0f, 4.0f, 1.0f);
    // Here the two ratios are passed directly, 2 across and 4 down, with a size factor of 1: 1.35
    // * 2 = 2.7 and 1.35 * 4 = 5.4.
    EXPECT_FLOAT_EQ(odd.halfWidth, 2.7f);
    EXPECT_FLOAT_EQ(odd.halfHeight, 5.4f);
}

TEST(StampGeometry, CentresRoundLikeThePlayersTwoFloatOperations) {
    // Centres pinned to the bit: start + (end - start) * t with the product and the sum each rounded to float
    // (a fused multiply-add or a lerp written the other way moves some of them by one unit).
    const std::vector<Point> points{{0.1f, 0.7f}, {333.3f, 17.9f}, {-5.25f, 255.9f}};
    // One row of x and y per stamp, four rows per segment. Row 1 is a quarter of the way along the
    // first segment: x is about 0.1 + 333.2 * 0.25 = 83.4, and y comes out one unit below 5. Row 4
    // is the middle point itself, where the second segment starts.
    const std::uint32_t expected[8][2] = {
        {0x3dcccccdu, 0x3f333333u}, {0x42a6ccccu, 0x409fffffu}, {0x4326b333u, 0x4114ccccu},
        {0x437a0000u, 0x41599999u}, {0x43a6a666u, 0x418f3333u}, {0x4378a999u, 0x429acccdu},
        {0x43240666u, 0x4308e666u}, {0x429ec666u, 0x43446666u},
    };
    const std::vector<Stamp> stamps = stampsOf(points, strokes::levelStampSize(2, 1.5f));
    ASSERT_EQ(stamps.size(), 8u);
    for (std::size_t k = 0; k < stamps.size(); ++k) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(stamps[k].x), expected[k][0]) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(stamps[k].y), expected[k][1]) << k;
        // For k = 6 this is segment 1, step 2: 3 radians.
        EXPECT_EQ(stamps[k].angle, static_cast<float>(k / 4 + k % 4)) << k;  // segment + step radians
        EXPECT_EQ(stamps[k].z, 0.0f);
        EXPECT_FLOAT_EQ(stamps[k].halfWidth, 16.2f);
    }
}

TEST(StampGeometry, StampCountsFollowTheSegments) {
    for (int n : {0, 1, 2, 3, 17}) {
        std::vector<Point> points;
        for (int i = 0; i < n; ++i) points.push_back({float(i), 0.0f});
        EXPECT_EQ(stampsOf(points, {1.0f, 1.0f}).size(), static_cast<std::size_t>(strokes::stampCount(n))) << n;
        // Fewer than two points make no segment. The case is needed because 4 * (n - 1) would give
        // -4 for n = 0; 17 points give 64.
        EXPECT_EQ(strokes::stampCount(n), n < 2 ? 0 : 4 * (n - 1)) << n;
    }
}

TEST(StampGeometry, WorldMatrixScalesThenTurnsThenMoves) {
    // Width and height differ so that the order shows: turning before scaling would put the right
    // edge 4 * sin 1 below the centre instead of 8 * sin 1. Moving comes last, so the centre is
    // not scaled.
    const Stamp stamp{100.0f, 50.0f, 2.0f, 8.0f, 4.0f, 1.0f};
    const gfx::Matrix m = strokes::stampWorldMatrix(stamp);
    const gfx::Vec3 centre = gfx::transformPoint(m, {0, 0, 0});
    const gfx::Vec3 right = gfx::transformPoint(m, {1, 0, 0});
    const gfx::Vec3 down = gfx::transformPoint(m, {0, 1, 0});
    EXPECT_FLOAT_EQ(centre.x, 100.0f);
    EXPECT_FLOAT_EQ(centre.y, 50.0f);
    EXPECT_FLOAT_EQ(centre.z, 2.0f);
    EXPECT_NEAR(right.x - centre.x, 8.0 * std::cos(1.0), 1e-5);
    EXPECT_NEAR(right.y - centre.y, 8.0 * std::sin(1.0), 1e-5);
    EXPECT_NEAR(down.x - centre.x, -4.0 * std::sin(1.0), 1e-5);
    EXPECT_NEAR(down.y - centre.y, 4.0 * std::cos(1.0), 1e-5);
}

// Gives the drawers a recording device, whose world matrices the tests compare with
// stampWorldMatrix.
struct Drawers : ::testing::Test, strokes_test::PaintingFixture {};

TEST_F(Drawers, LayerPaintingSetsTheGeometrysMatrices) {
    // With the two edits below the points become (0.1, 0.7), (333.3, 0.7) and (20.1, 255.9),
    // values that make the float rounding matter.
    fill(pool(2).stroke(0), 3, 0.1f, 0.7f);
    pool(2).stroke(0).points[1].x = 333.3f;
    pool(2).stroke(0).points[2].y = 255.9f;
    sizeFactor = 1.5f;
    // The copy has to be made before painting, which empties the stroke in the pool.
    const strokes::Stroke copy(pool(2).stroke(0));
    paint(2, 230);

    const std::vector<gfx::Matrix> world = worlds();
    const std::vector<Point> points{{copy.points[0].x, copy.points[0].y},
                                    {copy.points[1].x, copy.points[1].y},
                                    {copy.points[2].x, copy.points[2].y}};
    const std::vector<Stamp> stamps = stampsOf(points, strokes::levelStampSize(2, 1.5f));
    ASSERT_EQ(world.size(), stamps.size());
    for (std::size_t k = 0; k < stamps.size(); ++k)
        EXPECT_TRUE(sameBits(world[k], strokes::stampWorldMatrix(stamps[k]))) << k;
}

TEST_F(Drawers, SplineStrokeSetsTheGeometrysMatrices) {
    strokes::Stroke stroke;
    for (int i = 0; i < 4; ++i) stroke.addPoint({10.0f * float(i), 3.0f * float(i * i), 0.5f, surfaces::Color()});
    stroke.width = 4.0f;
    // Eight steps make eight stamps, so t below runs from 0 to 0.875 and never reaches 1.
    stroke.splineSteps = 8;
    font::drawSplineStroke(brush, stroke, 0.05f, 3.5f, 0.14f, font::SplineClock{0.25f, 7});
    const std::vector<gfx::Matrix> world = worlds();
    ASSERT_EQ(world.size(), 8u);
    for (std::size_t i = 0; i < world.size(); ++i) {
        const gfx::Matrix& m = world[i];
        // Recover the stamp from the matrix's translation and the quad's scaled, turned axes.
        Stamp stamp;
        stamp.x = m.m[3][0];
        stamp.y = m.m[3][1];
        stamp.z = m.m[3][2];
        // The casts repeat the mix of float and double that gives the expected bits, so
        // simplifying them can break the comparison. For i = 4 the angle is (0.5 + 0.25) * 0.14 =
        // 0.105.
        const float t = static_cast<float>(static_cast<double>(i) * static_cast<float>(1.0 / 8));
        stamp.angle = static_cast<float>((t + (0.0 + 0.25f)) * 0.14f);
        // The size swings with a sine. For i = 3 the phase is (7 + 3) * 0.05 = 0.5, its sine is
        // about 0.479, and the half width is 4 + 3.979 * 4, about 19.9.
        const float phase = static_cast<float>(static_cast<double>(7 + i) * 0.05f);
        const float s = static_cast<float>(std::sin(static_cast<double>(phase)));
        stamp.halfWidth = static_cast<float>(4.0 + (static_cast<double>(3.5f) + s) * 4.0);
        stamp.halfHeight = 0.5f * stamp.halfWidth;
        EXPECT_TRUE(sameBits(m, strokes::stampWorldMatrix(stamp))) << i;
        // The position was read back from the matrix, so depth gets its own check: all four points
        // have z 0.5.
        EXPECT_EQ(stamp.z, 0.5f);
    }
}

TEST_F(Drawers, TextStampsAreUnturnedGeometryStamps) {
    font::StrokeFontWriter writer;
    const std::string font = "a\r\n*\r\n.\r\n!\r\n";
    // The length takes in the string's terminating zero. MemoryReader reports a read that ends
    // exactly at the end of its block, and the extra byte keeps the last character away from that
    // end.
    strokes::MemoryReader reader(reinterpret_cast<const std::uint8_t*>(font.data()),
                                 static_cast<std::int32_t>(font.size()) + 1);
    writer.load(reader);
    // A copy from before the drawing, stepped forward by hand below to match the shared source.
    surfaces::RandomSource before = surfaces::randomSource();
    writer.drawText("a", brush, 20.0f, 30.0f, 5.0f, 4.0f);
    const std::vector<gfx::Matrix> world = worlds();
    ASSERT_EQ(world.size(), 8u);  // one mark: two spans of four places
    for (const gfx::Matrix& m : world) {
        // The position comes from the matrix itself, so the comparison pins the rest: half sizes
        // of 4, depth 0 and no turn.
        const Stamp stamp{m.m[3][0], m.m[3][1], 0.0f, 4.0f, 4.0f, 0.0f};
        EXPECT_TRUE(sameBits(m, strokes::stampWorldMatrix(stamp)));
    }
    // Two draws per place and nothing else.
    for (int i = 0; i < 16; ++i) before.next();
    // Eight places with two draws each make the 16 steps; one draw more or less in drawText would
    // leave the states different.
    EXPECT_EQ(before.state, surfaces::randomSource().state);
}

}  // namespace
