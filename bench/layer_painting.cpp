// The CPU side of painting pictures: parsing a full stroke block into the level pools, and layer painting a full
// level pool (2,999 strokes of 8 points: 28 stamps each) call after call until it is empty, as playback spreads
// it over frames. The device only counts (every call succeeds at once), so the figures are our own cost per
// stroke and per stamp: colour, jitter, the world matrix, the device calls.
//
// The "allocations" counter is the number of operator new calls inside the timed region; the painting and
// parsing paths must keep it at 0.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "display/BlendState.h"
#include "gfx/Device.h"
#include "strokes/FileReader.h"
#include "strokes/LayerPainter.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePlayback.h"
#include "strokes/StrokePool.h"
#include "surfaces/Brush.h"
#include "surfaces/Canvas.h"
#include "surfaces/RenderPresets.h"
#include "surfaces/SourceImage.h"

#include "AllocationCounter.h"


namespace {

// A device that succeeds at everything and counts what painting costs it.
class CountingDevice final : public gfx::Device {
public:
    // Goes up by one for each drawPrimitive call. The painting benchmark takes the difference over
    // its loop as the number of stamps.
    std::uint64_t draws = 0;
    std::uint64_t transforms = 0;

    // Resources of all kinds take their ids from the one counter next_, which starts at 1, so a
    // texture and a surface do not share a number. The sizes and formats asked for are ignored,
    // and nothing is stored for an id.
    gfx::Result createTexture(std::uint32_t, std::uint32_t, std::uint32_t, gfx::Format, gfx::TextureId* out) override {
        *out = gfx::TextureId{next_++};
        return gfx::Ok;
    }
    gfx::Result createTextureFromFile(const char*, gfx::TextureId* out) override {
        *out = gfx::TextureId{next_++};
        return gfx::Ok;
    }
    gfx::Result fillTexture(gfx::TextureId, const std::uint8_t*) override { return gfx::Ok; }
    gfx::Result createOffscreenPlainSurface(std::uint32_t, std::uint32_t, gfx::Format, gfx::SurfaceId* out) override {
        *out = gfx::SurfaceId{next_++};
        return gfx::Ok;
    }
    gfx::Result getSurfaceLevel(gfx::TextureId, std::uint32_t, gfx::SurfaceId* out) override {
        *out = gfx::SurfaceId{next_++};
        return gfx::Ok;
    }
    // Describes any surface as 512 by 256, whatever size it was created with. These are the canvas
    // bounds within which fullBlock places its starting points.
    gfx::Result getSurfaceDesc(gfx::SurfaceId, gfx::SurfaceDesc* out) override {
        *out = gfx::SurfaceDesc{gfx::Format::A8R8G8B8, 512, 256};
        return gfx::Ok;
    }
    gfx::Result getBackBuffer(gfx::SurfaceId* out) override {
        *out = gfx::SurfaceId{next_++};
        return gfx::Ok;
    }
    gfx::Result createVertexBuffer(std::uint32_t, std::uint32_t, std::uint32_t, gfx::VertexBufferId* out) override {
        *out = gfx::VertexBufferId{next_++};
        return gfx::Ok;
    }
    // Hands out the same 128 bytes for any buffer, without regard to the size asked for at
    // creation. Whatever painting writes through this pointer must fit in them (four vertices of
    // at most 32 bytes, say), and a second buffer's contents overwrite the first's.
    gfx::Result lock(gfx::VertexBufferId, void** data) override {
        *data = vertices_;
        return gfx::Ok;
    }
    gfx::Result unlock(gfx::VertexBufferId) override { return gfx::Ok; }
    gfx::Result createRenderToSurface(std::uint32_t, std::uint32_t, gfx::Format, bool, gfx::Format,
                                      gfx::RenderToSurfaceId* out) override {
        *out = gfx::RenderToSurfaceId{next_++};
        return gfx::Ok;
    }
    gfx::Result beginRenderToSurface(gfx::RenderToSurfaceId, gfx::SurfaceId) override { return gfx::Ok; }
    gfx::Result endRenderToSurface(gfx::RenderToSurfaceId) override { return gfx::Ok; }
    void release(gfx::TextureId) override {}
    void release(gfx::SurfaceId) override {}
    void release(gfx::VertexBufferId) override {}
    void release(gfx::RenderToSurfaceId) override {}
    gfx::Result setRenderTarget(std::uint32_t, gfx::SurfaceId) override { return gfx::Ok; }
    gfx::Result clear(std::uint32_t, gfx::ColorWord, float, std::uint32_t) override { return gfx::Ok; }
    gfx::Result beginScene() override { return gfx::Ok; }
    gfx::Result endScene() override { return gfx::Ok; }
    gfx::Result present() override { return gfx::Ok; }
    gfx::Result readPixels(gfx::SurfaceId, std::uint8_t*) override { return gfx::Ok; }
    gfx::Result setRenderState(gfx::RenderState, std::uint32_t) override { return gfx::Ok; }
    gfx::Result setTextureStageState(std::uint32_t, gfx::TextureStageState, std::uint32_t) override { return gfx::Ok; }
    gfx::Result setSamplerState(std::uint32_t, gfx::SamplerState, std::uint32_t) override { return gfx::Ok; }
    gfx::Result setTexture(std::uint32_t, gfx::TextureId) override { return gfx::Ok; }
    // The matrix goes nowhere from here, so DoNotOptimize marks one element as used. Without it
    // the compiler could drop the arithmetic behind that element if it could see through the call,
    // and the benchmark would time less than painting really does.
    gfx::Result setTransform(gfx::TransformType, const gfx::Matrix& m) override {
        ++transforms;
        benchmark::DoNotOptimize(m.m[3][0]);
        return gfx::Ok;
    }
    gfx::Result setStreamSource(std::uint32_t, gfx::VertexBufferId, std::uint32_t, std::uint32_t) override {
        return gfx::Ok;
    }
    gfx::Result setFvf(std::uint32_t) override { return gfx::Ok; }
    // One call counts as one draw, however many primitives it asks for.
    gfx::Result drawPrimitive(gfx::PrimitiveType, std::uint32_t, std::uint32_t) override {
        ++draws;
        return gfx::Ok;
    }

private:
    std::uint32_t next_ = 1;
    // Aligned to 16 bytes so that vertices may also be written with aligned vector stores.
    alignas(16) std::uint8_t vertices_[128] = {};
};

constexpr int kStrokesPerSet = strokes::kMaxStrokesPerSet;
constexpr int kPointsPerStroke = 8;

// A full picture: three sets of 2,999 strokes of 8 points, wandering over the canvas.
std::vector<std::uint8_t> fullBlock() {
    strokes::StrokeSet set;
    for (int s = 0; s < kStrokesPerSet; ++s) {
        // The multiplication wraps at 32 bits and comes before the shift, which leaves 24 bits of
        // colour under an opaque alpha. Stroke 0 is 0xFF000000, and stroke 1 gives 0x9E3779B1 >>
        // 8, so 0xFF9E3779.
        strokes::StrokeRecord record{surfaces::Color(0xFF000000u | static_cast<std::uint32_t>(s * 2654435761u >> 8)),
                                     {}};
        // Spreads the starting points without a random generator, so each run gets the same block:
        // stroke 20 starts at (740 % 512, 1820 % 256) = (228, 28). The last of the 8 points lies
        // 21 to the right and 10.5 down, so strokes near the edge run past the canvas.
        const float x = static_cast<float>((s * 37) % 512), y = static_cast<float>((s * 91) % 256);
        for (int p = 0; p < kPointsPerStroke; ++p)
            record.points.push_back({x + 3.0f * static_cast<float>(p), y + 1.5f * static_cast<float>(p)});
        set.push_back(record);
    }
    std::vector<std::uint8_t> block = strokes::encodeStrokeFile(set, set, set);
    // Fills the block with zeros up to its fixed size, so that the reader is given a whole block
    // and not just the encoded part.
    block.resize(strokes::kStrokeBlockSize, 0);
    return block;
}

// The player's painting state (its playback with full-size pools) on the counting device.
struct Rig {
    // Refills all three pools from the block. One reader serves the three sets, each read starting
    // where the last one ended, so the levels must be taken in the order they are stored: 3, 2, 1.
    void parse() {
        strokes::MemoryReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        for (int level : {3, 2, 1}) {
            playback.levelPools[level]->clear();
            playback.levelPools[level]->readStrokeSet(reader);
        }
    }

    // Members are built in the order they are declared, and the later ones take the earlier ones
    // by reference or address: the device has to come first, and tools after the canvases, brush
    // and presets. Destruction runs backwards, so the device outlives its users.
    CountingDevice device;
    display::BlendState blendState{device};
    surfaces::Brush brush{device};
    surfaces::SourceImage levelCanvas{device, 4};
    surfaces::Canvas paintCanvas{device, 0};
    // The two texture ids are made up, not created through the device. That works here because
    // CountingDevice never looks an id up.
    surfaces::PaintingSet set{&blendState, &brush, nullptr, gfx::TextureId{1}, gfx::TextureId{2}};
    surfaces::RenderPresets presets{device, set};
    strokes::PaintingTools tools{levelCanvas, brush, presets, paintCanvas};
    strokes::StrokePlayback playback = strokes::makePlayerPlayback();
    std::vector<std::uint8_t> block = fullBlock();
};

// Times emptying one level's pool; the argument is the level. Painting uses the pool up, so each
// iteration parses the block again with the clock stopped.
void BM_PaintLayerFullPool(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Rig rig;
    std::uint64_t strokesDrawn = 0, calls = 0, allocated = 0;
    const std::uint64_t drawsBefore = rig.device.draws;
    for (auto _ : state) {
        state.PauseTiming();
        rig.parse();
        state.ResumeTiming();
        // Counting starts only after the refill and stops straight after the loop, so the parse's
        // own allocations stay out of the figure.
        allocation_counter::count = 0;
        allocation_counter::counting = true;
        // Ends only because paintLayer keeps emptying strokes. Zeroing strokesThisFrame makes each
        // call stand for a new frame with nothing painted yet.
        while (rig.playback.levelPools[level]->anyFilled()) {
            rig.playback.strokesThisFrame = 0;
            strokes::paintLayer(rig.playback.levelPools[level].get(), level, strokes::LayerLook{},
                                rig.playback.budgets, rig.playback.strokesThisFrame, rig.tools);
            ++calls;
        }
        allocation_counter::counting = false;
        // The count is zeroed in each iteration, so it is added up here.
        allocated += allocation_counter::count;
        strokesDrawn += kStrokesPerSet;
    }
    // Covers all iterations together. At 28 stamps a stroke, one pool comes to 2,999 * 28 = 83,972
    // draws.
    const std::uint64_t stamps = rig.device.draws - drawsBefore;
    // Rates: the printed unit is "/s" already ("stamps=9.7M/s").
    state.counters["strokes"] = benchmark::Counter(static_cast<double>(strokesDrawn), benchmark::Counter::kIsRate);
    state.counters["stamps"] = benchmark::Counter(static_cast<double>(stamps), benchmark::Counter::kIsRate);
    state.counters["calls/pool"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
    // A total over all iterations, not an average, so even a single allocation shows.
    state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_PaintLayerFullPool)->Arg(3)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

// Times Rig::parse as a whole, the clearing of the pools included. Encoding the block happens
// while the Rig is built, before the clock runs.
void BM_ParseFullBlock(benchmark::State& state) {
    Rig rig;
    std::uint64_t allocated = 0;
    rig.parse();  // the first parse is allowed to settle nothing: pool strokes already hold 256 points
    for (auto _ : state) {
        allocation_counter::count = 0;
        allocation_counter::counting = true;
        rig.parse();
        allocation_counter::counting = false;
        allocated += allocation_counter::count;
    }
    // Counts the set headers and stroke records of the three sets but not the zero padding behind
    // them, so the rate is for bytes that hold strokes.
    const double bytes =
        static_cast<double>(3 * (strokes::kSetHeaderBytes + kStrokesPerSet * strokes::recordBytes(kPointsPerStroke)));
    // kIsRate divides by the time of the whole run, so the bytes of one parse are first multiplied
    // by the iterations.
    state.counters["bytes"] =
        benchmark::Counter(bytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_ParseFullBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
