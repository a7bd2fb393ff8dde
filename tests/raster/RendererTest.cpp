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
