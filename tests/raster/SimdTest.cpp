// Every SIMD path gives exactly the portable path's pixels, for every state the core draws. Each path's tests
// run where the CPU (and this build) has it and are skipped, saying so, elsewhere: a comparison with nothing to
// compare must not pass as one that found no difference.

#include <gtest/gtest.h>

#include <cstdlib>

#include "RasterTesting.h"

namespace raster {
// Test names and failures name the path.
void PrintTo(Simd simd, std::ostream* out) { *out << simdName(simd); }
}  // namespace raster

namespace {

using raster_testing::Image;

// A SIMD path against the portable loops.
class SimdPath : public ::testing::TestWithParam<raster::Simd> {
protected:
    void SetUp() override {
        if (!raster::simdAvailable(GetParam()))
            GTEST_SKIP() << "the " << raster::simdName(GetParam())
                         << " loops cannot run here (this CPU or its system lacks the instructions, or this build "
                            "has no such loops): nothing to compare with the portable loops";
    }
    raster::Simd simd() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Paths, SimdPath, ::testing::Values(raster::Simd::Avx2, raster::Simd::Avx512),
                         [](const ::testing::TestParamInfo<raster::Simd>& info) {
                             return std::string(info.param == raster::Simd::Avx2 ? "Avx2" : "Avx512");
                         });

// The path chosen is the fastest the CPU has, and a wider one is only ever there with the narrower ones.
TEST(Simd, TheFastestPathThisCpuRunsIsChosen) {
    EXPECT_TRUE(raster::simdAvailable(raster::Simd::Portable));
    EXPECT_TRUE(raster::simdAvailable(raster::bestSimd()));
    if (raster::simdAvailable(raster::Simd::Avx512)) {
        EXPECT_TRUE(raster::simdAvailable(raster::Simd::Avx2));
        EXPECT_EQ(raster::bestSimd(), raster::Simd::Avx512);
    } else if (raster::simdAvailable(raster::Simd::Avx2)) {
        EXPECT_EQ(raster::bestSimd(), raster::Simd::Avx2);
    } else {
        EXPECT_EQ(raster::bestSimd(), raster::Simd::Portable);
    }
    EXPECT_STREQ(raster::simdName(raster::Simd::Avx512), "AVX-512");
}

struct TextureKind {
    const char* name;
    int w, h;     // 0: none
    int brush;    // 0: noise; 1: a white round brush; 2: the same with a cream left half and a blue right half
                  // (the AVX2 loops reuse the shaded colour of runs of texels of one colour); 3: a cream round
                  // brush drawn with its footprints (the AVX2 loops then sample its alpha alone); 4: the same
                  // with an opaque middle (runs of eight pixels of alpha 255 take a shortcut)
};

Image brushOf(const TextureKind& kind) {
    Image b = raster_testing::roundBrush(kind.w);
    if (kind.brush >= 3)
        for (std::uint32_t& p : b.pixels) {
            const std::uint32_t alpha = p >> 24;
            p = (kind.brush == 4 ? std::min(255u, 2 * alpha) : alpha) << 24 | 0xFAF6EEu;
        }
    if (kind.brush == 2)
        for (int y = 0; y < kind.h; ++y)
            for (int x = 0; x < kind.w; ++x) {
                std::uint32_t& p = b.pixels[std::size_t(y) * kind.w + x];
                p = (p & 0xFF000000u) | (x < kind.w / 2 ? 0xFAF6EEu : 0x3060C0u);
            }
    return b;
}

TEST_P(SimdPath, MatchesThePortableLoopsForEveryState) {
    const TextureKind textures[] = {{"none", 0, 0, 0},         {"64x64", 64, 64, 0},
                                    {"37x29", 37, 29, 0},       {"1x1", 1, 1, 0},
                                    {"brush 16x16", 16, 16, 1}, {"two-colour brush 16x16", 16, 16, 2},
                                    {"brush 16x16, footprints", 16, 16, 3}, {"brush 24x24, footprints", 24, 24, 3},
                                    {"opaque-middled brush 32x32, footprints", 32, 32, 4}};
    const raster::ColorOp ops[] = {raster::ColorOp::Modulate, raster::ColorOp::BlendDiffuseAlpha,
                                   raster::ColorOp::SelectArg1, raster::ColorOp::SelectArg2, raster::ColorOp::Disable};
    using F = raster::BlendFactor;
    const std::pair<F, F> blends[] = {{F::SrcAlpha, F::InvSrcAlpha}, {F::SrcColor, F::InvSrcColor}, {F::One, F::One},
                                      {F::DestColor, F::Zero},       {F::SrcAlphaSaturate, F::InvDestAlpha}};
    const Image background = raster_testing::noise(97, 61, 1);
    int states = 0;
    for (const TextureKind& tk : textures) {
        const Image texture = tk.brush ? brushOf(tk) : tk.w ? raster_testing::noise(tk.w, tk.h, 2) : Image(1, 1);
        std::vector<std::uint32_t> footprints(texture.pixels.size());
        std::uint32_t oneColor = 0;
        raster::Reach reach;
        if (tk.brush >= 3) {
            ASSERT_TRUE(raster::describeOneColor(texture.texture(), footprints.data(), &oneColor, &reach)) << tk.name;
            ASSERT_TRUE(reach.known) << tk.name;
        }
        for (raster::ColorOp op : ops)
            for (int args = 0; args < 4; ++args)
                for (int b = -1; b < 5; ++b)
                    for (int sampling = 0; sampling < 3; ++sampling) {
                        raster::DrawState state;
                        if (tk.w) state.texture = texture.texture();
                        if (tk.brush >= 3) {
                            state.texture.footprints = footprints.data();
                            state.texture.color = oneColor;
                            state.texture.reach = reach;
                        }
                        state.colorOp = op;
                        state.arg1 = args & 1 ? raster::ColorArg::Diffuse : raster::ColorArg::Texture;
                        state.arg2 = args & 2 ? raster::ColorArg::Diffuse : raster::ColorArg::Texture;
                        state.blend = b >= 0;
                        if (b >= 0) std::tie(state.srcBlend, state.destBlend) = blends[b];
                        state.minFilter = sampling == 1 ? raster::Filter::Point : raster::Filter::Linear;
                        state.magFilter = sampling == 2 ? raster::Filter::Point : raster::Filter::Linear;
                        state.addressU = sampling == 1 ? raster::Address::Clamp : raster::Address::Wrap;
                        state.addressV = sampling == 2 ? raster::Address::Clamp : raster::Address::Wrap;
                        std::vector<raster::Quad> quads;
                        raster_testing::Random random(static_cast<std::uint32_t>(states));
                        for (int i = 0; i < 18; ++i) {
                            // Every third quad upright (its texel rows the same along a pixel row).
                            const float angle = random.unit() * 7;
                            raster::Quad q = raster_testing::stamp(random.unit() * 97, random.unit() * 61,
                                                                   1 + random.unit() * 50, i % 3 ? angle : 0.0f,
                                                                   random.word());
                            // Of the first twelve, every other quad has one colour (a stamp's; every fourth
                            // opaque white, which leaves a modulated texture as it is), the rest one per corner;
                            // the last four one per corner but one alpha to all (a jittered stamp's).
                            const std::uint32_t color = i % 4 ? random.word() : 0xFFFFFFFFu;
                            for (auto& c : q.corner) {
                                c.color = i >= 12 ? (color & 0xFF000000u) | (random.word() & 0x00FFFFFFu)
                                          : i % 2 ? random.word()
                                                  : color;
                                c.u = c.u * 3 - 1;  // beyond 0..1: wrapping and clamping both matter
                                c.v = c.v * 2 - 0.5f;
                                // The last two far out: beyond 2^30 in 1/256 texels, and beyond an int.
                                if (i >= 16) {
                                    const float far = i == 16 ? 3e5f : 1e7f;
                                    c.u += far;
                                    c.v -= far;
                                }
                            }
                            quads.push_back(q);
                        }
                        Image reference = background;
                        auto r = reference.target();
                        raster::drawQuads(r, state, quads.data(), quads.size(), raster::Simd::Portable);
                        Image image = background;
                        auto t = image.target();
                        raster::drawQuads(t, state, quads.data(), quads.size(), simd());
                        ASSERT_EQ(image.pixels, reference.pixels)
                            << raster::simdName(simd()) << ": texture " << tk.name << ", op " << int(op)
                            << ", args " << args << ", blend " << b << ", sampling " << sampling;
                        ++states;
                    }
    }
    EXPECT_EQ(states, 9 * 5 * 4 * 6 * 3);
}

// Upright quads over a whole texture, as the screen's passes draw: at its own size every texel is met at its
// centre, and the AVX2 loops copy texels in place of mixing them (not where shifted by a quarter pixel, or
// wrapped across the texture's seam); enlarged, they keep each row's horizontal lerps for the rows that
// sample the same texel rows.
TEST_P(SimdPath, UprightPassesMatchThePortableLoops) {
    const Image background = raster_testing::noise(150, 90, 3);
    struct Case {
        const char* name;
        int w, h;
        int quadWidth, quadHeight;  // pixels
        float shiftX, shiftY;  // pixels
        float uStart;          // u at the quad's left edge
    };
    const Case cases[] = {{"64x64 at its size", 64, 64, 64, 64, 0.0f, 0.0f, 0.0f},
                          {"100x40, sides not powers of two", 100, 40, 100, 40, 0.0f, 0.0f, 0.0f},
                          {"100x40 a quarter pixel right", 100, 40, 100, 40, 0.25f, 0.0f, 0.0f},
                          {"100x40 a quarter pixel down", 100, 40, 100, 40, 0.0f, 0.25f, 0.0f},
                          {"64x64 wrapped across its seam", 64, 64, 64, 64, 0.0f, 0.0f, 0.5f},
                          // every other texel met at its centre: weights 0, texels not side by side
                          {"64x64 at half its width", 64, 64, 32, 64, 0.0f, 0.0f, -0.5f / 64},
                          // enlarged: past the target's right and lower edges
                          {"100x40 enlarged 2 x 3", 100, 40, 200, 120, 0.0f, 0.0f, 0.0f},
                          {"37x29 enlarged, shifted, across its seam", 37, 29, 90, 70, 0.3f, 0.6f, 0.7f},
                          {"64x64 enlarged in height only", 64, 64, 64, 150, 0.0f, 0.0f, 0.0f}};
    using F = raster::BlendFactor;
    for (const Case& c : cases) {
        const Image texture = raster_testing::noise(c.w, c.h, 4);
        for (const bool blend : {false, true}) {
            raster::DrawState state;
            state.texture = texture.texture();
            state.colorOp = raster::ColorOp::Modulate;  // by opaque white: the texels as they are
            state.blend = blend;
            state.srcBlend = F::SrcColor;
            state.destBlend = F::InvSrcColor;
            const float x0 = 13 + c.shiftX, y0 = 7 + c.shiftY, u1 = c.uStart + 1;
            const raster::Quad quad{{{x0, y0, 0xFFFFFFFFu, c.uStart, 0.0f},
                                     {x0 + c.quadWidth, y0, 0xFFFFFFFFu, u1, 0.0f},
                                     {x0, y0 + c.quadHeight, 0xFFFFFFFFu, c.uStart, 1.0f},
                                     {x0 + c.quadWidth, y0 + c.quadHeight, 0xFFFFFFFFu, u1, 1.0f}}};
            Image reference = background;
            auto r = reference.target();
            raster::drawQuads(r, state, &quad, 1, raster::Simd::Portable);
            if (c.quadWidth == c.w && c.quadHeight == c.h && c.shiftX == 0.0f && c.shiftY == 0.0f && c.uStart == 0.0f && !blend) {
                // The copy itself: the texture lands pixel for pixel.
                EXPECT_EQ(reference.pixels[std::size_t(7 + 5) * 150 + 13 + 9], texture.pixels[std::size_t(5) * c.w + 9])
                    << c.name;
            }
            Image image = background;
            auto t = image.target();
            raster::drawQuads(t, state, &quad, 1, simd());
            EXPECT_EQ(image.pixels, reference.pixels) << c.name << (blend ? ", blended" : "");
        }
    }
}

// Brush stamps as the painting draws them, where the SIMD loops of their own take them: every size from a pixel
// to wider than a group of sixteen several times, turned, of one colour, jittered (one alpha, colours of their
// own), or with corners of different alphas; on a target whose width is no multiple of sixteen (the groups at
// its right edge are the ones cut short), whole and inside a clip; brushes of several powers of two, one with
// an opaque middle (groups of alpha 255 take a shortcut).
TEST_P(SimdPath, BrushStampsMatchThePortableLoops) {
    const Image background = raster_testing::noise(101, 77, 9);
    for (const int side : {8, 32, 64}) {
        const raster_testing::PaintingBrush painting(side);
        ASSERT_TRUE(painting.state.texture.footprints);
        raster_testing::Random random(static_cast<std::uint32_t>(side));
        for (int coloring = 0; coloring < 3; ++coloring) {
            std::vector<raster::Quad> quads;
            for (int i = 0; i < 150; ++i) {
                const float size = 1.0f + static_cast<float>(i % 50) * 1.7f + random.unit();
                raster::Quad q = raster_testing::stamp(random.unit() * 121 - 10, random.unit() * 97 - 10, size,
                                                       i % 5 ? random.unit() * 7 : 0.0f, random.word());
                const std::uint32_t alpha = q.corner[0].color & 0xFF000000u;
                for (int c = 1; c < 4; ++c) {
                    if (coloring == 0) q.corner[c].color = q.corner[0].color;
                    if (coloring == 1) q.corner[c].color = alpha | (random.word() & 0x00FFFFFFu);
                    if (coloring == 2) q.corner[c].color = random.word();
                }
                quads.push_back(q);
            }
            for (const raster::Rect clip : {raster::Rect{0, 0, 101, 77}, raster::Rect{5, 3, 64, 50}}) {
                Image reference = background, image = background;
                auto r = reference.target(), t = image.target();
                raster::drawQuads(r, painting.state, quads.data(), quads.size(), clip, raster::Simd::Portable);
                raster::drawQuads(t, painting.state, quads.data(), quads.size(), clip, simd());
                ASSERT_NE(reference.pixels, background.pixels);
                ASSERT_EQ(image.pixels, reference.pixels)
                    << raster::simdName(simd()) << ": brush " << side << ", colouring " << coloring
                    << (clip.x0 ? ", clipped" : "");
            }
        }
    }
}

// The brush loops leave out the pixels that sample the brush outside its reach (where every footprint is 0),
// which blending with alpha 0 would leave as they are. Brushes whose reach is tight (its octagon touches texels
// with alpha above 0 along whole sides: a block, a diamond, one texel, a thin bar), stamped at every size and
// turn, over the texture once and across its wrapping seams: any pixel left out that should have been drawn
// shows.
TEST_P(SimdPath, BrushStampsAreDrawnWhereverTheirBrushReaches) {
    const Image background = raster_testing::noise(131, 97, 11);
    const auto brushOf = [](int side, auto inside) {
        Image b(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                b.pixels[std::size_t(y) * side + x] = (inside(x, y) ? 255u : 0u) << 24 | 0x4080C0u;
        return b;
    };
    const Image brushes[] = {
        brushOf(16, [](int x, int y) { return x >= 5 && x <= 10 && y >= 3 && y <= 12; }),
        brushOf(32, [](int x, int y) { return std::abs(x - 14) + std::abs(y - 17) <= 9; }),
        brushOf(8, [](int x, int y) { return x == 5 && y == 2; }),
        brushOf(64, [](int x, int y) { return y >= 30 && y <= 32 && x >= 4 && x <= 58; }),
    };
    int drawn = 0;
    for (const Image& brush : brushes) {
        std::vector<std::uint32_t> footprints(brush.pixels.size());
        raster::DrawState state = raster::paintingState(brush.texture());
        ASSERT_TRUE(raster::describeOneColor(state.texture, footprints.data(), &state.texture.color,
                                             &state.texture.reach));
        ASSERT_TRUE(state.texture.reach.known);
        state.texture.footprints = footprints.data();
        raster_testing::Random random(static_cast<std::uint32_t>(brush.w));
        std::vector<raster::Quad> quads;
        for (int i = 0; i < 240; ++i) {
            const float size = 2.0f + static_cast<float>(i % 40) * 2.1f + random.unit();
            raster::Quad q = raster_testing::stamp(random.unit() * 151 - 10, random.unit() * 117 - 10, size,
                                                   i % 6 ? random.unit() * 7 : 0.0f, random.word() | 0x80000000u);
            // Every third across the texture's wrapping seams (shifted by up to a third of it), where the reach of
            // a copy of the brush beside the first may show.
            const float shiftU = i % 3 ? 0.0f : random.unit() * 0.66f - 0.33f;
            const float shiftV = i % 3 ? 0.0f : random.unit() * 0.66f - 0.33f;
            for (auto& c : q.corner) c.u += shiftU, c.v += shiftV;
            quads.push_back(q);
        }
        Image reference = background, image = background;
        auto r = reference.target(), t = image.target();
        raster::drawQuads(r, state, quads.data(), quads.size(), raster::Simd::Portable);
        raster::drawQuads(t, state, quads.data(), quads.size(), simd());
        ASSERT_NE(reference.pixels, background.pixels);
        EXPECT_EQ(image.pixels, reference.pixels) << raster::simdName(simd()) << ": brush " << drawn;
        ++drawn;
    }
}

// A small brush stamp's two triangles (and any two small triangles in a row of a list) are drawn row by row
// together where a row's two spans meet, one group of pixels across the seam taking each pixel's planes from its
// own triangle; larger ones triangle by triangle. Quads whose triangles do not meet on a row (folded over
// themselves, so that the second overlaps the first) must still come out as the two triangles drawn one after
// the other; and every way of drawing them as the portable loops draw them.
TEST_P(SimdPath, QuadsDrawnTriangleByTriangleOrBothAtOnceGiveTheSamePixels) {
    const Image background = raster_testing::noise(120, 70, 5);
    const raster_testing::PaintingBrush painting(32);
    ASSERT_TRUE(painting.state.texture.footprints);
    const raster::DrawState& state = painting.state;

    const auto quad = [](std::initializer_list<std::pair<float, float>> corners, std::uint32_t c0, std::uint32_t c3) {
        raster::Quad q;
        int i = 0;
        for (auto [x, y] : corners) {
            q.corner[i] = raster::Vertex{x, y, i == 0 ? c0 : i == 3 ? c3 : 0xC0406080u, float(i & 1), float(i >> 1)};
            ++i;
        }
        return q;
    };
    const std::uint32_t same = 0xC0406080u, other = 0x80F02010u;
    const std::uint32_t jitter0 = 0xC0F02010u, jitter3 = 0xC020FFA0u;  // the alpha of `same`
    struct Case {
        const char* name;
        raster::Quad quad;
    };
    const Case cases[] = {
        {"turned, corners alike", raster_testing::stamp(40.3f, 30.6f, 37, 0.4f, same)},
        {"turned, each corner its own colour", quad({{20, 8}, {70.5f, 20}, {9, 50}, {61, 62.5f}}, other, 0x20FFFF00u)},
        {"one triangle's corners alike, the other's not", quad({{20, 8}, {70.5f, 20}, {9, 50}, {61, 62.5f}}, same, other)},
        {"folded: the second triangle over the first", quad({{10, 10}, {60, 12}, {12, 60}, {30.5f, 29}}, same, other)},
        {"crossed corners (a bow tie)", quad({{10, 10}, {60, 12}, {60.5f, 60}, {8, 55}}, same, same)},
        {"diagonal upright", quad({{30, 5}, {50, 5}, {30, 60}, {50, 60}}, same, other)},
        {"jittered: each corner its own colour, one alpha", quad({{20, 8}, {70.5f, 20}, {9, 50}, {61, 62.5f}}, jitter0, jitter3)},
        {"one triangle jittered, the other of one colour", quad({{20, 8}, {70.5f, 20}, {9, 50}, {61, 62.5f}}, jitter0, same)},
        {"thin sliver", quad({{5, 30}, {110, 31}, {5, 31.5f}, {110, 32.7f}}, other, same)},
        {"across the right and lower edges", raster_testing::stamp(112.7f, 64.2f, 30, 2.1f, other)},
        {"across the left and upper edges", quad({{-9, -7}, {25, -2}, {-14, 20}, {21, 26}}, same, other)},
        // Small ones, a row a group of eight or two: these are the ones drawn both triangles at once.
        {"small, turned, corners alike", raster_testing::stamp(40.3f, 30.6f, 7, 0.4f, same)},
        {"small, each corner its own colour", quad({{20, 8}, {26.5f, 9.5f}, {19, 14}, {25.2f, 15.7f}}, other, 0x20FFFF00u)},
        {"small, the diagonal near its right side", quad({{20, 30}, {31.5f, 30.5f}, {28.5f, 36}, {31.8f, 37}}, other, same)},
        {"small, the diagonal near its left side", quad({{20, 30}, {23, 30.5f}, {20.2f, 37}, {31.8f, 36.5f}}, same, other)},
        {"small, jittered", quad({{20, 8}, {26.5f, 9.5f}, {19, 14}, {25.2f, 15.7f}}, jitter0, jitter3)},
        {"small, one triangle of one colour, the other jittered", quad({{20, 8}, {26.5f, 9.5f}, {19, 14}, {25.2f, 15.7f}}, same, jitter3)},
        {"small, one triangle's alphas apart, the other jittered", quad({{20, 8}, {26.5f, 9.5f}, {19, 14}, {25.2f, 15.7f}}, other, jitter3)},
        {"small, folded", quad({{10, 10}, {18, 10.5f}, {10.5f, 18}, {13.2f, 13.6f}}, same, other)},
        {"small, across the clip's right edge", raster_testing::stamp(36.4f, 20.3f, 7, 1.1f, other)},
        {"small, across the right edge", raster_testing::stamp(118.2f, 40.5f, 7, 0.7f, other)},
        {"small, across the left and upper edges", raster_testing::stamp(1.5f, 1.2f, 7, 2.0f, same)},
    };
    for (const Case& c : cases) {
        raster::FloatTriangle halves[2];
        raster::quadTriangles(c.quad, halves);
        // Whole, and inside a clip whose right edge cuts a group of pixels, as a band of the renderer does.
        for (const raster::Rect clip : {raster::Rect{0, 0, 120, 70}, raster::Rect{3, 4, 37, 41}}) {
            Image portable = background;
            for (const raster::Simd simd : {raster::Simd::Portable, GetParam()}) {
                Image apart = background, asList = background, asQuad = background;
                auto a = apart.target(), l = asList.target(), q = asQuad.target();
                raster::drawTriangles(a, state, &halves[0], 1, clip, simd);
                raster::drawTriangles(a, state, &halves[1], 1, clip, simd);
                raster::drawTriangles(l, state, halves, 2, clip, simd);
                raster::drawQuads(q, state, &c.quad, 1, clip, simd);
                const std::string where = std::string(c.name) + (clip.x0 ? ", clipped, " : ", ") + raster::simdName(simd);
                if (clip.x0 == 0) {
                    EXPECT_NE(apart.pixels, background.pixels) << where << ": nothing drawn";
                }
                EXPECT_EQ(asList.pixels, apart.pixels) << where << ", as a list of triangles";
                EXPECT_EQ(asQuad.pixels, apart.pixels) << where << ", as a quad";
                if (simd == raster::Simd::Portable)
                    portable = apart;
                else
                    EXPECT_EQ(apart.pixels, portable.pixels) << where << ", against the portable loops";
            }
        }
    }
}

}  // namespace
