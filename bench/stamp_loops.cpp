// The stamp core's pixel loops alone, on one thread, no device: a frame of brush stamps painted into a 512 x 256
// canvas with the painting's state, as the title scene and the picture scenes stamp them, on each SIMD path in
// one run. Reported per path: cycles per blended pixel (the core clock, measured, times the thread's CPU time,
// over the pixels the stamps covered) and the stamps' pixels per second. CPU time rather than wall time, so that
// other load on the machine (it is shared) disturbs the figure less; it is the work, not the machine's share.
//
// Stamp kinds (first argument), each with the player's random sequence at a fixed seed:
//   0 title bands: 50 to 90 by 25 to 45 pixels, turned, corners of their own colours and one alpha (jittered)
//   1 title rays:  28 to 44 by 14 to 22 pixels, the same
//   2 pictures' level 1: 5.4 pixels square, one colour a stamp
//   3 pictures' level 3: 21.6 pixels square, one colour a stamp
//   4 upright 240 by 120 pixels, jittered, 297 of them: long rows, nearly every group of pixels full (the
//     loops' floor)
// Second argument: the path (0 portable, 1 AVX2, 2 AVX-512); paths this CPU lacks are skipped.
//
//   TESSARY_BENCH_DATA=DIR bench_stamp_loops    the production's brush (DIR/Data/brushA1.tga) in place of a
//                                               synthetic round one

#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/TextureFile.h"
#include "raster/Renderer.h"

#include "DeviceBench.h"

namespace {

constexpr int kCanvasWidth = 512, kCanvasHeight = 256;
constexpr int kStampsPerFrame = 4752;  // the title scene's

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The brush and what describes it, made once.
struct Brush {
    int side = 64;
    std::vector<std::uint32_t> pixels, footprints;
    raster::DrawState state;

    Brush() {
        const char* data = std::getenv("TESSARY_BENCH_DATA");
        gfx::TextureImage file;
        if (data && gfx::loadTextureFile((std::string(data) + "/Data/brushA1.tga").c_str(), &file, nullptr) &&
            file.width == file.height) {
            side = static_cast<int>(file.width);
            for (std::size_t i = 0; i < file.rgba.size(); i += 4)
                pixels.push_back(std::uint32_t{file.rgba[i + 3]} << 24 | std::uint32_t{file.rgba[i]} << 16 |
                                 std::uint32_t{file.rgba[i + 1]} << 8 | file.rgba[i + 2]);
        } else {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
                    const double a = d >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos(d * M_PI);
                    pixels.push_back(static_cast<std::uint32_t>(a * 255.0 + 0.5) << 24 | 0xFFFFFFu);
                }
        }
        footprints.resize(pixels.size());
        state = raster::paintingState(raster::Texture{pixels.data(), side, side, side});
        if (raster::describeOneColor(state.texture, footprints.data(), &state.texture.color, &state.texture.reach))
            state.texture.footprints = footprints.data();
    }
};

std::vector<raster::Quad> makeStamps(int kind) {
    std::uint32_t seed = 1 + static_cast<std::uint32_t>(kind);
    const auto next = [&] {
        seed = seed * 214013u + 2531011u;
        return static_cast<float>((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    std::vector<raster::Quad> quads(kind == 4 ? kStampsPerFrame / 16 : kStampsPerFrame);
    for (raster::Quad& q : quads) {
        float w = 0.0f, h = 0.0f;
        switch (kind) {
            case 0: w = 50.0f + 40.0f * next(), h = w / 2; break;
            case 1: w = 28.0f + 16.0f * next(), h = w / 2; break;
            case 2: w = h = 5.4f; break;
            case 3: w = h = 21.6f; break;
            default: w = 240.0f, h = 120.0f; break;
        }
        const float cx = next() * kCanvasWidth, cy = next() * kCanvasHeight;
        const float angle = kind == 4 ? 0.0f : next() * 6.2831853f;
        const float c = std::cos(angle) / 2, s = std::sin(angle) / 2;
        const float dx[4] = {-1, 1, -1, 1}, dy[4] = {-1, -1, 1, 1};
        const auto level = [&] { return static_cast<std::uint32_t>(next() * 255.0f); };
        const std::uint32_t color = 0xF0000000u | level() << 16 | level() << 8 | level();
        for (int i = 0; i < 4; ++i) {
            const float x = dx[i] * w, y = dy[i] * h;
            const bool jittered = (kind <= 1 || kind == 4) && i > 0;
            q.corner[i] = raster::Vertex{cx + x * c - y * s, cy + x * s + y * c,
                                         jittered ? (0xF0000000u | level() << 16 | level() << 8 | level()) : color,
                                         (dx[i] + 1) / 2, (dy[i] + 1) / 2};
        }
    }
    return quads;
}

void stampLoops(benchmark::State& state) {
    static const Brush brush;
    static const double clockGHz = bench_support::coreClockGHz();
    const int kind = static_cast<int>(state.range(0));
    const auto simd = static_cast<raster::Simd>(state.range(1));
    if (!raster::simdAvailable(simd)) {
        state.SkipWithError((std::string("this CPU has no ") + raster::simdName(simd)).c_str());
        return;
    }
    const std::vector<raster::Quad> quads = makeStamps(kind);
    std::vector<std::uint32_t> canvas(std::size_t{kCanvasWidth} * kCanvasHeight, 0xFF808080u);
    const raster::Target target{canvas.data(), kCanvasWidth, kCanvasHeight, kCanvasWidth};
    raster::Renderer renderer(1, simd);  // draws on this thread, in finish()
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        renderer.draw(target, brush.state, quads.data(), quads.size());
        renderer.finish();
        cpu += threadCpuSeconds() - start;
    }
    const auto pixels = static_cast<double>(renderer.pixelCounts().blended);
    state.counters["cycles_per_blended_px"] = clockGHz * 1e9 * cpu / pixels;
    state.counters["blended_px_per_frame"] = pixels / static_cast<double>(state.iterations());
    state.counters["Mpx_per_cpu_s"] = pixels / cpu / 1e6;
    state.counters["clock_GHz"] = clockGHz;
    static const char* const kinds[] = {"title bands", "title rays", "pictures, 5.4 px", "pictures, 21.6 px",
                                        "upright 240 x 120"};
    state.SetLabel(std::string(kinds[kind]) + ", " + raster::simdName(simd));
}

BENCHMARK(stampLoops)
    ->ArgNames({"kind", "simd"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::runBenchmarks(argc, argv); }
