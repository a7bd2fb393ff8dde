// What a covered pixel becomes: bilinear and point sampling with wrap and clamp, the stage colour operations,
// blending, and interpolation per triangle. Expected values are worked out by hand from the documented
// arithmetic (8.8 texel coordinates, rounded 8-bit lerps, colours rounded to 8 bits, products x * y / 255).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RasterTesting.h"

namespace {

using raster_testing::Image;
using raster_testing::rect;

// A 2 x 1 texture, black then white, stretched over an 8 x 1 target: texel coordinate (x + 0.5) / 8 * 2.
std::vector<int> stretchedRamp(raster::Filter filter, raster::Address address) {
    Image texture(2, 1);
    texture.pixels = {0xFF000000u, 0xFFFFFFFFu};
    Image target(8, 1);
    raster::DrawState state;
    state.texture = texture.texture();
    state.colorOp = raster::ColorOp::SelectArg1;
    state.minFilter = state.magFilter = filter;
    state.addressU = state.addressV = address;
    const raster::Quad q = rect(0, 0, 8, 1);
    auto t = target.target();
    raster::drawQuads(t, state, &q, 1);
    std::vector<int> greys;
    for (std::uint32_t p : target.pixels) greys.push_back(raster_testing::red(p));
    return greys;
}

TEST(Sampling, BilinearWeightsAreEightBitAndRounded) {
    // Pixel 3: coordinate 96/256 past texel 0: 0 + (96 * 255 + 128) >> 8 = 96; pixel 4: 160 -> 159.
    EXPECT_EQ(stretchedRamp(raster::Filter::Linear, raster::Address::Clamp),
              (std::vector<int>{0, 0, 32, 96, 159, 223, 255, 255}));
    // Wrapping blends the last texel into the first at both ends (and the lerp floors its negative steps).
    EXPECT_EQ(stretchedRamp(raster::Filter::Linear, raster::Address::Wrap),
              (std::vector<int>{96, 32, 32, 96, 159, 223, 223, 159}));
}

TEST(Sampling, OneColourTexturesAreDescribedByTheirAlphaFootprints) {
    // Alphas 10 20 30 / 40 50 60 in one colour: each word holds a texel's alpha and its right, lower and
    // lower-right neighbours', wrapping at the right and bottom edges.
    Image texture(3, 2);
    const std::uint32_t alphas[] = {10, 20, 30, 40, 50, 60};
    for (int i = 0; i < 6; ++i) texture.pixels[std::size_t(i)] = alphas[i] << 24 | 0x123456u;
    std::vector<std::uint32_t> footprints(6, 0);
    std::uint32_t color = 0;
    ASSERT_TRUE(raster::describeOneColor(texture.texture(), footprints.data(), &color));
    EXPECT_EQ(color, 0x123456u);
    const auto word = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return a | b << 8 | c << 16 | d << 24;
    };
    EXPECT_EQ(footprints, (std::vector<std::uint32_t>{word(10, 20, 40, 50), word(20, 30, 50, 60), word(30, 10, 60, 40),
                                                      word(40, 50, 10, 20), word(50, 60, 20, 30), word(60, 40, 30, 10)}));

    // A texel of another colour (its alpha aside): not one colour, nothing written.
    texture.pixels[4] = 50u << 24 | 0x123457u;
    std::vector<std::uint32_t> untouched(6, 7);
    EXPECT_FALSE(raster::describeOneColor(texture.texture(), untouched.data(), &color));
    EXPECT_EQ(untouched, std::vector<std::uint32_t>(6, 7));
    EXPECT_FALSE(raster::describeOneColor(raster::Texture{}, untouched.data(), &color));
}

TEST(Sampling, TheReachOfAOneColourTextureBoundsItsFootprintsAboveZero) {
    // One opaque texel at (5, 2) of an 8 x 8 texture: the footprints of (4..5, 1..2) hold its alpha, so the reach
    // is the octagon around the squares [4, 6] x [1, 3].
    Image texture(8, 8, 0x00102030u);
    texture.pixels[2 * 8 + 5] = 0xFF102030u;
    std::vector<std::uint32_t> footprints(64);
    std::uint32_t color = 0;
    raster::Reach reach;
    ASSERT_TRUE(raster::describeOneColor(texture.texture(), footprints.data(), &color, &reach));
    ASSERT_TRUE(reach.known);
    // Directions (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1).
    EXPECT_EQ(std::vector<int>(reach.limit, reach.limit + 8), (std::vector<int>{6, 9, 3, -1, -4, -5, -1, 5}));

    // Transparent throughout, or with no transparent footprint: nothing to bound.
    Image clear(4, 4, 0x00FFFFFFu), solid(4, 4, 0x80FFFFFFu);
    footprints.assign(16, 0);
    EXPECT_TRUE(raster::describeOneColor(clear.texture(), footprints.data(), &color, &reach));
    EXPECT_FALSE(reach.known);
    EXPECT_TRUE(raster::describeOneColor(solid.texture(), footprints.data(), &color, &reach));
    EXPECT_FALSE(reach.known);
}

TEST(Sampling, PointTakesTheNearestTexel) {
    EXPECT_EQ(stretchedRamp(raster::Filter::Point, raster::Address::Wrap),
              (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(Sampling, MinificationAndMagnificationFiltersApplyWhereTheyShould) {
    // A 2 x 2 checker drawn at 8 x 8 (enlarged: the magnification filter) and at 1 x 1 (shrunk: minification).
    Image checker(2, 2);
    checker.pixels = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
    raster::DrawState state;
    state.texture = checker.texture();
    state.colorOp = raster::ColorOp::SelectArg1;
    state.minFilter = raster::Filter::Linear;
    state.magFilter = raster::Filter::Point;
    Image big(8, 8);
    auto t = big.target();
    const raster::Quad q = rect(0, 0, 8, 8);
    raster::drawQuads(t, state, &q, 1);
    for (std::uint32_t p : big.pixels) EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << std::hex << p;
    Image small(1, 1);
    auto s = small.target();
    const raster::Quad tiny = rect(0, 0, 1, 1);
    raster::drawQuads(s, state, &tiny, 1);
    EXPECT_EQ(raster_testing::red(small.at(0, 0)), 128) << "all four texels, bilinear";  // (0 + 255) mixes
}

struct OpCase {
    const char* name;
    raster::ColorOp op;
    raster::ColorArg arg1, arg2;
    bool blend;
    raster::BlendFactor src, dest;
    bool textured;
    std::uint32_t expected;
};

class StageAndBlend : public ::testing::TestWithParam<OpCase> {};

// Texel 0x80C86432, diffuse 0x6040C0A0, target 0xC0204060, as in the GL device's table. Worked examples:
// painting: colour 200 + (96/255)(64 - 200) = 148.8 -> 149, then 149 * 128 / 255 -> 75 and 32 * 127 / 255 -> 16,
// sum 91; alpha 128 * 128 / 255 -> 64 plus 192 * 127 / 255 -> 96, sum 160.
TEST_P(StageAndBlend, OnePixel) {
    const OpCase& c = GetParam();
    Image texel(1, 1, 0x80C86432u);
    Image target(1, 1, 0xC0204060u);
    raster::DrawState state;
    if (c.textured) state.texture = texel.texture();
    state.colorOp = c.op;
    state.arg1 = c.arg1;
    state.arg2 = c.arg2;
    state.blend = c.blend;
    state.srcBlend = c.src;
    state.destBlend = c.dest;
    const raster::Quad q = rect(0, 0, 1, 1, 0x6040C0A0u);
    auto t = target.target();
    raster::drawQuads(t, state, &q, 1);
    EXPECT_EQ(target.at(0, 0), c.expected) << c.name << ": got " << std::hex << target.at(0, 0);
}

using raster::BlendFactor;
using raster::ColorArg;
using raster::ColorOp;
INSTANTIATE_TEST_SUITE_P(
    Table, StageAndBlend,
    ::testing::Values(
        OpCase{"modulate, written as is", ColorOp::Modulate, ColorArg::Texture, ColorArg::Diffuse, false,
               BlendFactor::One, BlendFactor::Zero, true, 0x80324B1Fu},
        OpCase{"painting", ColorOp::BlendDiffuseAlpha, ColorArg::Diffuse, ColorArg::Texture, true,
               BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, true, 0xA05B645Eu},
        OpCase{"compositing", ColorOp::Modulate, ColorArg::Texture, ColorArg::Diffuse, true, BlendFactor::SrcColor,
               BlendFactor::InvSrcColor, true, 0xA0244358u},
        OpCase{"select texture", ColorOp::SelectArg1, ColorArg::Texture, ColorArg::Diffuse, false, BlendFactor::One,
               BlendFactor::Zero, true, 0x80C86432u},
        OpCase{"select diffuse keeps the texture alpha", ColorOp::SelectArg2, ColorArg::Texture, ColorArg::Diffuse,
               false, BlendFactor::One, BlendFactor::Zero, true, 0x8040C0A0u},
        OpCase{"no texture is opaque white", ColorOp::Modulate, ColorArg::Texture, ColorArg::Diffuse, false,
               BlendFactor::One, BlendFactor::Zero, false, 0xFF40C0A0u},
        OpCase{"additive saturates", ColorOp::Modulate, ColorArg::Texture, ColorArg::Diffuse, true, BlendFactor::One,
               BlendFactor::One, true, 0xFF528B7Fu},
        OpCase{"disabled stage passes the diffuse colour and alpha", ColorOp::Disable, ColorArg::Texture,
               ColorArg::Diffuse, false, BlendFactor::One, BlendFactor::Zero, true, 0x6040C0A0u}),
    [](const ::testing::TestParamInfo<OpCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Interpolation, ColoursFollowEachTriangleNotTheQuad) {
    // Red at the top-left and bottom-right corners, black at the other two: along the diagonal from top-right
    // to bottom-left both triangles are black, where a bilinear blend would be half red.
    Image target(64, 64);
    raster::Quad q = rect(0, 0, 64, 64);
    q.corner[0].color = q.corner[3].color = 0xFFFF0000u;
    q.corner[1].color = q.corner[2].color = 0xFF000000u;
    raster::DrawState state;
    state.colorOp = raster::ColorOp::SelectArg2;
    auto t = target.target();
    raster::drawQuads(t, state, &q, 1);
    EXPECT_LE(raster_testing::red(target.at(31, 32)), 8);
    EXPECT_LE(raster_testing::red(target.at(32, 31)), 8);
    EXPECT_GE(raster_testing::red(target.at(0, 0)), 247);
    EXPECT_GE(raster_testing::red(target.at(63, 63)), 247);
    EXPECT_NEAR(raster_testing::red(target.at(16, 16)), 128, 8);  // halfway from the red corner to the diagonal
}

// A jittered brush stamp (corners of their own colours, one alpha) is shaded from planes of its shaded colour,
// not from the diffuse pixel by pixel: the two agree within a level. The same triangles with the alpha of one
// corner a hair apart are shaded pixel by pixel. Stamps of every size and turn, each in its own cell (over one
// another, a level apart at the source may grow by one at each blend).
TEST(Interpolation, JitteredStampsAreShadedWithinALevelOfPixelByPixel) {
    const raster_testing::PaintingBrush painting(32);
    ASSERT_TRUE(painting.state.texture.footprints);
    const raster::DrawState& state = painting.state;

    constexpr int kCell = 40, kColumns = 8, kRows = 5;
    raster_testing::Random random(11);
    std::vector<raster::FloatTriangle> levelled, apart;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const float size = 2 + random.unit() * (kCell - 12);
        raster::Quad q = raster_testing::stamp((i % kColumns + 0.5f) * kCell, (i / kColumns + 0.5f) * kCell, size,
                                               random.unit() * 7, 0);
        // Channels jittered by up to 48 levels about a colour of their own; the last stamps near black and
        // white, where the levels saturate.
        const std::uint32_t base = i >= 36 ? (i % 2 ? 0x00FCFBFAu : 0x00030201u) : random.word() & 0x00C0C0C0u;
        const std::uint32_t alpha = (random.word() | 0x10u) & 0xFFu;
        for (auto& c : q.corner) {
            std::uint32_t color = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const int level = static_cast<int>((base >> shift) & 0xFFu);
                const int jittered = level + static_cast<int>(random.next() % 97) - 48;
                color |= static_cast<std::uint32_t>(std::clamp(jittered, 0, 255)) << shift;
            }
            c.color = color;
        }
        raster::FloatTriangle halves[2];
        raster::quadTriangles(q, halves);
        levelled.insert(levelled.end(), halves, halves + 2);
        halves[0].corner[0].color[3] = std::nextafter(halves[0].corner[0].color[3], 2.0f);
        halves[1].corner[2].color[3] = std::nextafter(halves[1].corner[2].color[3], 2.0f);
        apart.insert(apart.end(), halves, halves + 2);
    }
    const Image background = raster_testing::noise(kCell * kColumns, kCell * kRows, 3);
    for (const raster::Simd simd : {raster::Simd::Portable, raster::Simd::Avx2, raster::Simd::Avx512}) {
        if (!raster::simdAvailable(simd)) continue;
        Image a = background, b = background;
        auto ta = a.target(), tb = b.target();
        raster::drawTriangles(ta, state, levelled.data(), levelled.size(), simd);
        raster::drawTriangles(tb, state, apart.data(), apart.size(), simd);
        int largest = 0, changed = 0;
        for (std::size_t p = 0; p < a.pixels.size(); ++p) {
            changed += a.pixels[p] != background.pixels[p];
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(raster_testing::channel(a.pixels[p], shift) -
                                                     raster_testing::channel(b.pixels[p], shift)));
        }
        EXPECT_GT(changed, 5000) << raster::simdName(simd) << ": the stamps were drawn";
        EXPECT_LE(largest, 1) << raster::simdName(simd);
    }
}

}  // namespace
