// Which pixels a quad covers: pixel centres, the top-left rule on shared and outer edges, clipping, and quads
// that must draw nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "RasterTesting.h"

namespace {

using raster_testing::Image;
using raster_testing::rect;

// Draws white with no blending; counts the pixels that turned white.
int covered(const raster::Quad& q, int w = 32, int h = 32, Image* out = nullptr) {
    Image image(w, h, 0xFF000000u);
    raster::DrawState state;
    state.colorOp = raster::ColorOp::Disable;
    auto target = image.target();
    raster::drawQuads(target, state, &q, 1);
    int n = 0;
    for (std::uint32_t p : image.pixels) n += p == 0xFFFFFFFFu;
    if (out) *out = image;
    return n;
}

TEST(Coverage, PixelsWhoseCentresAreInside) {
    Image image(32, 32);
    EXPECT_EQ(covered(rect(2, 3, 6, 8), 32, 32, &image), 4 * 5);
    EXPECT_EQ(image.at(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(5, 7), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(6, 7), 0xFF000000u);
    EXPECT_EQ(image.at(5, 8), 0xFF000000u);
    // A quad between two centres covers nothing.
    EXPECT_EQ(covered(rect(2.6f, 3.6f, 3.4f, 4.4f)), 0);
}

TEST(Coverage, EdgesThroughCentresTakeTheLeftAndTopOnes) {
    Image image(32, 32);
    EXPECT_EQ(covered(rect(2.5f, 3.5f, 6.5f, 8.5f), 32, 32, &image), 4 * 5);
    EXPECT_EQ(image.at(2, 3), 0xFFFFFFFFu) << "left and top edges are in";
    EXPECT_EQ(image.at(6, 5), 0xFF000000u) << "the right edge is out";
    EXPECT_EQ(image.at(4, 8), 0xFF000000u) << "the bottom edge is out";
    // The same quad given mirrored (corners in the other turning order) covers the same pixels.
    raster::Quad mirrored = rect(6.5f, 3.5f, 2.5f, 8.5f);
    Image other(32, 32);
    EXPECT_EQ(covered(mirrored, 32, 32, &other), 4 * 5);
    EXPECT_EQ(other.pixels, image.pixels);
}

TEST(Coverage, AMeshOfQuadsCoversEveryPixelExactlyOnce) {
    // Quads sharing jittered corners (some on pixel centres, so that ties happen): drawn adding 1 each, every
    // pixel inside the mesh must hold exactly 1, whatever the diagonal or the edge slopes.
    constexpr int kCells = 12;
    constexpr float kCell = 7.3f;
    raster_testing::Random random(99);
    float px[kCells + 1][kCells + 1], py[kCells + 1][kCells + 1];
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            px[j][i] = 4 + i * kCell + (random.unit() - 0.5f) * 2.0f;
            py[j][i] = 4 + j * kCell + (random.unit() - 0.5f) * 2.0f;
            if (random.next() % 3 == 0) {  // exactly on a pixel centre
                px[j][i] = std::floor(px[j][i]) + 0.5f;
                py[j][i] = std::floor(py[j][i]) + 0.5f;
            }
        }
    std::vector<raster::Quad> quads;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            raster::Quad q;
            q.corner[0] = {px[j][i], py[j][i], 0x01010101u, 0, 0};
            q.corner[1] = {px[j][i + 1], py[j][i + 1], 0x01010101u, 1, 0};
            q.corner[2] = {px[j + 1][i], py[j + 1][i], 0x01010101u, 0, 1};
            q.corner[3] = {px[j + 1][i + 1], py[j + 1][i + 1], 0x01010101u, 1, 1};
            quads.push_back(q);
        }
    Image image(100, 100, 0);
    raster::DrawState add;
    add.colorOp = raster::ColorOp::Disable;
    add.blend = true;
    add.srcBlend = add.destBlend = raster::BlendFactor::One;
    auto target = image.target();
    raster::drawQuads(target, add, quads.data(), quads.size());
    int inside = 0;
    for (int y = 8; y < 4 + kCells * kCell - 4; ++y)
        for (int x = 8; x < 4 + kCells * kCell - 4; ++x) {
            ASSERT_EQ(image.at(x, y), 0x01010101u) << "pixel " << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 5000);
    EXPECT_EQ(image.at(1, 1), 0u);
    EXPECT_EQ(image.at(98, 98), 0u);
}

TEST(Coverage, DiamondWithCornersOnCentres) {
    // Corners at (10.5, 4.5), (16.5, 10.5), (4.5, 10.5), (10.5, 16.5): 2 * 6 * 6 + ... pixels; symmetric shapes
    // lose their right and bottom rims to the neighbours.
    raster::Quad q;
    q.corner[0] = {10.5f, 4.5f, 0xFFFFFFFFu, 0, 0};
    q.corner[1] = {16.5f, 10.5f, 0xFFFFFFFFu, 1, 0};
    q.corner[2] = {4.5f, 10.5f, 0xFFFFFFFFu, 0, 1};
    q.corner[3] = {10.5f, 16.5f, 0xFFFFFFFFu, 1, 1};
    Image image(32, 32);
    // Rows 4..15: row 4 + k (k <= 6) spans from 10 - k to 10 + k - 1 (the right end on the edge is out), then
    // narrowing: 0 + 2 + 4 + ... : 72 pixels in all.
    EXPECT_EQ(covered(q, 32, 32, &image), 72);
    EXPECT_EQ(image.at(10, 4), 0xFF000000u) << "the top corner lies on two right-hand edges";
    EXPECT_EQ(image.at(4, 10), 0xFFFFFFFFu) << "the left corner is on two left edges";
    EXPECT_EQ(image.at(16, 10), 0xFF000000u);
}

TEST(Coverage, ClipRectangleAndTargetBoundDrawing) {
    Image image(16, 16, 0);
    raster::DrawState state;
    state.colorOp = raster::ColorOp::Disable;
    const raster::Quad q = rect(-100, -100, 100, 100, 0xFF123456u);
    auto target = image.target();
    raster::drawQuads(target, state, &q, 1, raster::Rect{4, 5, 9, 7});
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 4 && x < 9 && y >= 5 && y < 7;
            EXPECT_EQ(image.at(x, y), in ? 0xFF123456u : 0u) << x << "," << y;
            n += in;
        }
    EXPECT_EQ(n, 10);
    raster::fill(target, 0xFFABCDEFu, raster::Rect{-5, 14, 3, 40});
    EXPECT_EQ(image.at(2, 15), 0xFFABCDEFu);
    EXPECT_EQ(image.at(3, 15), 0u);
    EXPECT_EQ(image.at(2, 13), 0u);
}

TEST(Coverage, QuadsThatCannotBeDrawnAreSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(covered(rect(2, 2, 2, 10)), 0) << "no width";
    EXPECT_EQ(covered(rect(nan, 2, 10, 10)), 0);
    EXPECT_EQ(covered(rect(2, 2, inf, 10)), 0);
    EXPECT_EQ(covered(rect(-2e6f, -2e6f, 2e6f, 2e6f)), 0) << "beyond the coordinate range";
    EXPECT_EQ(covered(rect(-9e5f, -9e5f, 9e5f, 9e5f)), 32 * 32) << "huge but within range";
    raster::Quad line = rect(2, 2, 10, 10);
    line.corner[3] = line.corner[1];
    line.corner[2] = line.corner[0];
    EXPECT_EQ(covered(line), 0) << "all corners on a line";
    // Nothing to draw into, or nothing to draw.
    raster::DrawState state;
    const raster::Quad q = rect(0, 0, 4, 4);
    raster::drawQuads(raster::Target{}, state, &q, 1);
    Image image(4, 4);
    auto target = image.target();
    raster::drawQuads(target, state, nullptr, 3);
    raster::drawQuads(target, state, &q, 0);
    EXPECT_EQ(image.at(0, 0), 0u);
}

}  // namespace

namespace {

// A draw said to cover the whole target (so that a fill before it may be left out) leaves pixels that do not
// depend on what was there; the quads said not to are the near misses, the blended and the unusable.
TEST(Coverage, ADrawThatCoversTheTargetLeavesNothingOfWhatWasThere) {
    const float inf = std::numeric_limits<float>::infinity();
    const raster::Quad flipped = {{rect(0, 0, 37, 23).corner[1], rect(0, 0, 37, 23).corner[0],
                                   rect(0, 0, 37, 23).corner[3], rect(0, 0, 37, 23).corner[2]}};
    raster::Quad turned = raster_testing::stamp(18.5f, 11.5f, 60, 0.3f, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        raster::Quad quad;
        bool blend;
        bool covers;
    };
    const Case cases[] = {
        {"the target's own rectangle", rect(0, 0, 37, 23), false, true},
        {"larger on every side", rect(-5.5f, -0.25f, 40, 1000), false, true},
        {"mirrored left to right", flipped, false, true},
        {"blended", rect(0, 0, 37, 23), true, false},
        {"a column short on the right", rect(0, 0, 36, 23), false, false},
        {"a row short at the top", rect(0, 1, 37, 23), false, false},
        {"turned, over it all the same", turned, false, false},
        {"beyond the range drawn", rect(-2e6f, 0, 37, 23), false, false},
        {"not finite", rect(0, 0, inf, 23), false, false},
    };
    const Image paper = raster_testing::noise(16, 16, 4);
    for (const Case& c : cases) {
        raster::DrawState state;
        state.texture = paper.texture();
        state.colorOp = raster::ColorOp::Modulate;
        state.blend = c.blend;
        state.srcBlend = raster::BlendFactor::SrcAlpha;
        state.destBlend = raster::BlendFactor::InvSrcAlpha;
        Image a = raster_testing::noise(37, 23, 1), b = raster_testing::noise(37, 23, 2);
        auto ta = a.target(), tb = b.target();
        EXPECT_EQ(raster::coversTarget(ta, state, c.quad), c.covers) << c.name;
        raster::drawQuads(ta, state, &c.quad, 1);
        raster::drawQuads(tb, state, &c.quad, 1);
        if (c.covers) {
            EXPECT_EQ(a.pixels, b.pixels) << c.name;
        }
    }
    // The texture being the target itself is never said to cover it.
    Image self(8, 8);
    raster::DrawState sampling;
    sampling.texture = self.texture();
    EXPECT_FALSE(raster::coversTarget(self.target(), sampling, rect(0, 0, 8, 8)));
}

TEST(Coverage, TrianglesWithFloatColoursDrawLikeTheQuadTheyCameFrom) {
    // A quad's two triangles, given as triangles whose colours are the quad's levels as floats, give the same
    // pixels: the two kinds of primitive share one rasteriser.
    raster_testing::Random random(4);
    const Image brush = raster_testing::roundBrush(16);
    raster::DrawState state;
    state.texture = brush.texture();
    state.colorOp = raster::ColorOp::BlendDiffuseAlpha;
    state.arg1 = raster::ColorArg::Diffuse;
    state.blend = true;
    state.srcBlend = raster::BlendFactor::SrcAlpha;
    state.destBlend = raster::BlendFactor::InvSrcAlpha;
    std::vector<raster::Quad> quads;
    std::vector<raster::FloatTriangle> triangles;
    const float inv255 = static_cast<float>(1.0 / 255.0);
    auto toFloat = [&](const raster::Vertex& v) {
        raster::FloatVertex f;
        f.x = v.x;
        f.y = v.y;
        for (int c = 0; c < 4; ++c) f.color[c] = static_cast<float>((v.color >> (8 * c)) & 0xFF) * inv255;
        f.u = v.u;
        f.v = v.v;
        return f;
    };
    for (int i = 0; i < 40; ++i) {
        raster::Quad q = raster_testing::stamp(random.unit() * 64, random.unit() * 64, 4 + random.unit() * 30,
                                               random.unit() * 6, 0);
        for (auto& c : q.corner) c.color = random.word();
        quads.push_back(q);
        triangles.push_back({{toFloat(q.corner[0]), toFloat(q.corner[1]), toFloat(q.corner[2])}});
        triangles.push_back({{toFloat(q.corner[2]), toFloat(q.corner[1]), toFloat(q.corner[3])}});
        // quadTriangles makes exactly these (the CPU device draws quads among cut ones that way).
        raster::FloatTriangle halves[2];
        raster::quadTriangles(q, halves);
        EXPECT_EQ(std::memcmp(halves, &triangles[triangles.size() - 2], sizeof halves), 0) << "quad " << i;
    }
    Image a = raster_testing::noise(64, 64, 8), b = a;
    auto ta = a.target(), tb = b.target();
    raster::drawQuads(ta, state, quads.data(), quads.size());
    raster::drawTriangles(tb, state, triangles.data(), triangles.size());
    EXPECT_EQ(a.pixels, b.pixels);
}

}  // namespace
