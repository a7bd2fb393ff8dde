// The multi-threaded renderer: the same pixels as drawing on one thread, for any number of workers, with draws
// that sample what earlier draws painted, and through queues that fill up and wrap.

#include <gtest/gtest.h>

#include <functional>

#include "RasterTesting.h"
#include "raster/Renderer.h"

namespace {

using raster_testing::Image;

// Either drawQuads on this thread or a Renderer: the same calls.
struct Painter {
    raster::Renderer* renderer = nullptr;
    void draw(const raster::Target& t, const raster::DrawState& s, const std::vector<raster::Quad>& q) {
        if (renderer)
            renderer->draw(t, s, q.data(), q.size());
        else
            raster::drawQuads(t, s, q.data(), q.size());
    }
    void fill(const raster::Target& t, std::uint32_t color) {
        if (renderer)
            renderer->fill(t, color);
        else
            raster::fill(t, color);
    }
};

struct Frames {
    Image canvas{512, 256};
    Image composite{512, 256};
    Image screen{300, 200};
};

// A few frames the way the player draws them: stamps on a canvas, the canvas composited into another by
// colour, then both onto a screen; the next frame paints over the canvas that was just sampled.
void playFrames(Painter& p, Frames& f, const Image& brush, const Image& paper) {
    raster_testing::Random random(7);
    const raster::DrawState paint = raster::paintingState(brush.texture());
    raster::DrawState composite;
    composite.texture = f.canvas.texture();
    composite.blend = true;
    composite.srcBlend = raster::BlendFactor::SrcColor;
    composite.destBlend = raster::BlendFactor::InvSrcColor;
    raster::DrawState copyPaper;
    copyPaper.texture = paper.texture();
    raster::DrawState showComposite = composite;
    showComposite.texture = f.composite.texture();

    p.fill(f.canvas.target(), 0);
    p.fill(f.composite.target(), 0);
    for (int frame = 0; frame < 4; ++frame) {
        for (int layer = 0; layer < 3; ++layer) {
            std::vector<raster::Quad> quads;
            const float size = layer == 0 ? 64.8f : layer == 1 ? 21.6f : 5.4f;
            for (int i = 0; i < 150; ++i) {
                const std::uint32_t color = 0xE6000000u | (random.word() & 0xFFFFFF);
                raster::Quad q = raster_testing::stamp(random.unit() * 560 - 24, random.unit() * 300 - 22, size,
                                                       static_cast<float>(i % 7), color);
                q.corner[1].color ^= 0x00102030u;  // corners of one stamp differ, as jittered colours do
                quads.push_back(q);
            }
            p.draw(f.canvas.target(), paint, quads);
        }
        p.draw(f.composite.target(), composite, {raster_testing::rect(0, 0, 512, 256, 0xFFF0F0F0u)});
        p.fill(f.screen.target(), 0);
        p.draw(f.screen.target(), copyPaper, {raster_testing::rect(0, 0, 300, 200)});
        p.draw(f.screen.target(), showComposite, {raster_testing::rect(0, 0, 300, 200)});
    }
}

TEST(Renderer, SamePixelsAsOneThreadForAnyNumberOfWorkers) {
    const Image brush = raster_testing::roundBrush(64);
    const Image paper = raster_testing::noise(128, 128, 3);
    Frames reference;
    Painter single;
    playFrames(single, reference, brush, paper);

    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        raster::Renderer renderer(threads);
        EXPECT_EQ(renderer.threads(), threads);
        Frames frames;
        Painter queued{&renderer};
        playFrames(queued, frames, brush, paper);
        renderer.finish();
        EXPECT_TRUE(renderer.idle());
        EXPECT_EQ(frames.canvas.pixels, reference.canvas.pixels) << threads << " workers";
        EXPECT_EQ(frames.composite.pixels, reference.composite.pixels) << threads << " workers";
        EXPECT_EQ(frames.screen.pixels, reference.screen.pixels) << threads << " workers";
    }
    // The picture is really there (not an empty canvas compared with an empty canvas).
    int painted = 0;
    for (std::uint32_t p : reference.canvas.pixels) painted += p != 0;
    EXPECT_GT(painted, 512 * 256 * 9 / 10);
}

TEST(Renderer, QueuesThatFillUpAndWrapKeepTheOrder) {
    // More draws than the job queue holds and more quads than its ring: the renderer waits for room and the
    // result is still that of drawing in order. Each draw overwrites the one before where they overlap.
    std::vector<std::vector<raster::Quad>> draws;
    raster_testing::Random random(5);
    for (int d = 0; d < 1300; ++d) {  // the job queue holds 1024
        std::vector<raster::Quad> quads;
        const int n = d % 300 == 0 ? 12000 : 1 + static_cast<int>(random.next() % 10);  // the quad ring 32768
        for (int i = 0; i < n; ++i)
            quads.push_back(raster_testing::stamp(random.unit() * 128, random.unit() * 128, 2 + random.unit() * 6,
                                                  random.unit() * 6, 0xFF000000u | static_cast<std::uint32_t>(d)));
        draws.push_back(std::move(quads));
    }
    raster::DrawState state;
    state.colorOp = raster::ColorOp::Disable;
    Image expected(128, 128);
    auto e = expected.target();
    for (const auto& q : draws) raster::drawQuads(e, state, q.data(), q.size());

    raster::Renderer renderer(4);
    Image image(128, 128);
    auto t = image.target();
    for (const auto& q : draws) renderer.draw(t, state, q.data(), q.size());
    renderer.finish();
    EXPECT_EQ(image.pixels, expected.pixels);
}

// The counts a benchmark divides its time by: each pixel a draw covers once (a quad's two triangles share no
// pixel), inside the target only, by the kind of work; the same for any number of workers.
TEST(Renderer, CountsThePixelsItDraws) {
    raster_testing::Random random(11);
    std::vector<raster::Quad> stamps;
    for (int i = 0; i < 40; ++i)
        stamps.push_back(raster_testing::stamp(random.unit() * 140 - 20, random.unit() * 90 - 20,
                                               1 + random.unit() * 40, random.unit() * 6, 0xFF0000FFu));
    // What they cover, seen in the pixels: each drawn alone, opaque, onto nothing.
    std::uint64_t covered = 0;
    raster::DrawState opaque;
    opaque.colorOp = raster::ColorOp::Disable;
    for (const raster::Quad& q : stamps) {
        Image alone(100, 50);
        auto t = alone.target();
        raster::drawQuads(t, opaque, &q, 1);
        for (std::uint32_t p : alone.pixels) covered += p != 0;
    }
    ASSERT_GT(covered, 1000u);
    raster::DrawState blended = opaque;
    blended.blend = true;
    blended.srcBlend = raster::BlendFactor::SrcAlpha;
    blended.destBlend = raster::BlendFactor::InvSrcAlpha;
    const raster::Quad across = raster_testing::rect(90, 40, 110, 60);  // 10 x 10 of it inside

    for (unsigned threads : {1u, 3u, 8u}) {
        raster::Renderer renderer(threads);
        Image image(100, 50);
        auto t = image.target();
        renderer.fill(t, 0xFF000000u);
        renderer.fill(t, 0xFF000000u, raster::Rect{-5, -5, 10, 4});  // 10 x 4 of it inside
        renderer.draw(t, blended, stamps.data(), stamps.size());
        renderer.draw(t, opaque, &across, 1);
        renderer.finish();
        const raster::Renderer::PixelCounts counts = renderer.pixelCounts();
        EXPECT_EQ(counts.filled, 100u * 50 + 10 * 4) << threads << " workers";
        EXPECT_EQ(counts.blended, covered) << threads << " workers";
        EXPECT_EQ(counts.unblended, 100u) << threads << " workers";
        EXPECT_EQ(counts.all(), counts.filled + covered + 100) << threads << " workers";
    }
}

// A copy reads its source after the draws queued before it and before those queued after it, lands at its
// place with what falls outside the target left out, and counts the pixels it set.
TEST(Renderer, CopiesKeepTheirPlaceInTheQueue) {
    raster_testing::Random random(13);
    std::vector<raster::Quad> stamps;
    for (int i = 0; i < 60; ++i)
        stamps.push_back(raster_testing::stamp(random.unit() * 100, random.unit() * 60, 2 + random.unit() * 30,
                                               random.unit() * 6, 0xFF000000u | random.word()));
    raster::DrawState opaque;
    opaque.colorOp = raster::ColorOp::Disable;
    const raster::Quad over = raster_testing::rect(20, 10, 60, 30, 0xFF123456u);
    // In order: paint the source, copy it (partly off the target's left and bottom edges), paint over the copy,
    // then clear the source (which the copy must not see).
    const auto play = [&](auto& source, auto& target, auto&& draw, auto&& copy, auto&& fill) {
        draw(source, stamps);
        copy(target, source, -7, 13);
        draw(target, std::vector<raster::Quad>{over});
        fill(source);
    };
    const raster_testing::Image noise = raster_testing::noise(100, 60, 21);
    raster_testing::Image expectedSource = noise, expected(120, 50, 0xFF000000u);
    {
        auto s = expectedSource.target();
        auto t = expected.target();
        play(
            s, t, [&](raster::Target& to, const std::vector<raster::Quad>& q) { raster::drawQuads(to, opaque, q.data(), q.size()); },
            [&](raster::Target& to, raster::Target& from, int x, int y) { raster::copy(to, from, x, y); },
            [&](raster::Target& to) { raster::fill(to, 0); });
    }
    // The copy is there: a pixel of the source's interior at its place, the target's own beyond its edge.
    EXPECT_NE(expected.pixels[std::size_t(20) * 120 + 80], 0xFF000000u);
    EXPECT_EQ(expected.pixels[std::size_t(5) * 120 + 80], 0xFF000000u);

    std::uint64_t stamped = 0;  // the pixels the stamps cover, each drawn alone
    for (const raster::Quad& q : stamps) {
        raster_testing::Image alone(100, 60);
        auto a = alone.target();
        raster::drawQuads(a, opaque, &q, 1);
        for (std::uint32_t p : alone.pixels) stamped += p != 0;
    }

    for (unsigned threads : {1u, 3u, 8u}) {
        raster::Renderer renderer(threads);
        raster_testing::Image source = noise, target(120, 50, 0xFF000000u);
        auto s = source.target();
        auto t = target.target();
        play(
            s, t, [&](raster::Target& to, const std::vector<raster::Quad>& q) { renderer.draw(to, opaque, q.data(), q.size()); },
            [&](raster::Target& to, raster::Target& from, int x, int y) { renderer.copy(to, from, x, y); },
            [&](raster::Target& to) { renderer.fill(to, 0); });
        renderer.finish();
        EXPECT_EQ(target.pixels, expected.pixels) << threads << " workers";
        EXPECT_EQ(source.pixels, expectedSource.pixels) << threads << " workers";
        // The stamps, then the copy's 93 x 37 pixels (100 - 7 columns, 50 - 13 rows), then the quad's 40 x 20.
        EXPECT_EQ(renderer.pixelCounts().unblended, stamped + 93u * 37 + 40u * 20) << threads << " workers";
    }
}

TEST(Renderer, NothingQueuedIsIdleAndBadTargetsAreIgnored) {
    raster::Renderer renderer(2, raster::Simd::Portable);
    EXPECT_EQ(renderer.simd(), raster::Simd::Portable);
    EXPECT_TRUE(renderer.idle());
    renderer.finish();
    const raster::Quad q = raster_testing::rect(0, 0, 4, 4);
    renderer.draw(raster::Target{}, raster::DrawState{}, &q, 1);
    renderer.fill(raster::Target{nullptr, 4, 4, 4}, 0xFFFFFFFFu);
    renderer.finish();
    EXPECT_TRUE(renderer.idle());
    EXPECT_GE(raster::Renderer::availableCpus(), 1u);
    raster::Renderer automatic;
    EXPECT_EQ(automatic.threads(), raster::Renderer::availableCpus());
}

}  // namespace
