// The painter on five photos from the Debian packages mate-backgrounds and lxqt-themes (installed by
// scripts/bootstrap.sh), each fitted to the 512 x 256 canvas:
//   - Paint/<method>/<threads>/<photo>: seconds per picture with the full budgets (2999 strokes per level), on 8
//     threads and on 1, and the PSNR of the simulated canvas against the photo (target canvas);
//   - EqualBudget/<photo>: the optimized method held to the stroke counts the classic method used on the same
//     photo, and how many dB it gains ("gain_dB");
//   - Budget/<method>/<frames>/<photo>: PSNR as the budget grows, the strokes capped to what the player paints
//     in 1, 2, 5, 10 and 20 frames;
//   - Screen/<photo>: the optimized method targeting the screen: PSNR of the simulated screen against the photo,
//     of the canvas against its target, and ("reachable_dB") of the best screen the paper allows against the
//     photo.
// Counters: psnr_dB (canvas against its target), screen_dB, strokes, kbytes, frames.
//
// The brush is the fixture production's (tests/fixtures/Data) and the paper a mid-grey, faintly grained one made
// here, unless TESSARY_BENCH_DATA names a folder whose Data/ has both. Run headless; it takes a few minutes:
//   build/bench/bench_paint --benchmark_filter=Paint/optimized

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "paint/Painter.h"
#include "paint/Picture.h"

namespace {

const char* const kPhotos[] = {
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
    "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",
    "/usr/share/lxqt/wallpapers/after-the-rain.jpg",
    "/usr/share/lxqt/wallpapers/flowers.png",
};
constexpr int kPhotoCount = 5;

const paint::PaintData& data() {
    static const paint::PaintData loaded = [] {
        paint::PaintData d;
        std::string error;
        const char* dir = std::getenv("TESSARY_BENCH_DATA");
        if (dir) {
            if (!paint::loadPaintData(dir, &d, &error)) std::fprintf(stderr, "bench_paint: %s\n", error.c_str());
            return d;
        }
        paint::loadPaintData(std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures", &d, &error);
        // A mid-grey, warm paper with a faint grain: over it the screen shows levels from about 118 up, over a
        // light paper only from about 180 (see paint/ScreenModel.h).
        d.paper = paint::Image(256, 256);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < d.paper.rgb.size(); i += 3) {
            state = state * 1664525u + 1013904223u;
            const float grain = float(state >> 24) / 255.0f * 12.0f - 6.0f;
            d.paper.rgb[i] = 156.0f + grain;
            d.paper.rgb[i + 1] = 148.0f + grain;
            d.paper.rgb[i + 2] = 132.0f + grain;
        }
        return d;
    }();
    return loaded;
}

// The photo fitted to the canvas, or an empty image (and why) when it cannot be read.
const paint::Image& photo(int index, std::string* error) {
    static std::map<int, paint::Image> fitted;
    auto it = fitted.find(index);
    if (it != fitted.end()) return it->second;
    paint::Image image;
    if (!paint::loadPicture(kPhotos[index], &image, error)) return fitted[-1];
    return fitted[index] = paint::fitToCanvas(image);
}

std::string photoName(int index) {
    std::string name = kPhotos[index];
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

void report(benchmark::State& state, const paint::Painter& painter, const paint::PaintedPicture& painted) {
    const std::array<int, 3> counts = paint::strokeCounts(painted.strokes);
    state.counters["psnr_dB"] = painter.canvasPsnr(painted);
    state.counters["screen_dB"] = painter.screenPsnr(painted);
    state.counters["strokes"] = counts[0] + counts[1] + counts[2];
    state.counters["kbytes"] = double(painted.bytes()) / 1024.0;
    state.counters["frames"] = painted.frames();
}

// Paints photo `index` once per iteration.
paint::PaintedPicture paintEach(benchmark::State& state, const paint::PainterOptions& options, int index) {
    std::string error;
    const paint::Image& picture = photo(index, &error);
    paint::PaintedPicture painted;
    if (picture.empty()) {
        state.SkipWithError((photoName(index) + ": " + error + " (scripts/bootstrap.sh installs it)").c_str());
        return painted;
    }
    const paint::Painter painter(options, data());
    for (auto _ : state) painted = painter.paintPicture(picture);
    report(state, painter, painted);
    state.SetLabel(photoName(index));
    return painted;
}

paint::PainterOptions options(paint::Method method, int threads, paint::Target target = paint::Target::Canvas) {
    paint::PainterOptions o;
    o.method = method;
    o.target = target;
    o.threads = threads;
    return o;
}

void paintFull(benchmark::State& state, paint::Method method, int threads, int index) {
    paintEach(state, options(method, threads), index);
}

void equalBudget(benchmark::State& state, int index) {
    std::string error;
    if (photo(index, &error).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The classic method's counts and PSNR on this photo, outside the timing.
    const paint::Painter classic(options(paint::Method::Classic, 8), data());
    const paint::PaintedPicture baseline = classic.paintPicture(photo(index, &error));
    paint::PainterOptions o = options(paint::Method::Optimized, 8);
    o.maxStrokes = paint::strokeCounts(baseline.strokes);
    paintEach(state, o, index);
    state.counters["classic_dB"] = classic.canvasPsnr(baseline);
    state.counters["gain_dB"] = state.counters["psnr_dB"] - classic.canvasPsnr(baseline);
}

void budget(benchmark::State& state, paint::Method method, int frames, int index) {
    paint::PainterOptions o = options(method, 8);
    o.framesPerPicture = frames;
    paintEach(state, o, index);
}

void screen(benchmark::State& state, int index) {
    const paint::PainterOptions o = options(paint::Method::Optimized, 8, paint::Target::Screen);
    const paint::PaintedPicture painted = paintEach(state, o, index);
    // The best the paper allows: the picture with every level it cannot show moved to the nearest it can.
    const paint::Painter painter(o, data());
    state.counters["reachable_dB"] = paint::psnr(painter.screen().screenOf(painted.target), painted.picture);
}

void registerAll() {
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    };
    const std::pair<const char*, paint::Method> methods[] = {{"optimized", paint::Method::Optimized},
                                                            {"classic", paint::Method::Classic}};
    for (const auto& [name, method] : methods)
        for (const int threads : {8, 1})
            for (int p = 0; p < kPhotoCount; ++p)
                once(benchmark::RegisterBenchmark(
                    ("Paint/" + std::string(name) + "/threads:" + std::to_string(threads) + "/" + photoName(p)).c_str(),
                    paintFull, method, threads, p));
    for (int p = 0; p < kPhotoCount; ++p)
        once(benchmark::RegisterBenchmark(("EqualBudget/" + photoName(p)).c_str(), equalBudget, p));
    for (const auto& [name, method] : methods)
        for (const int frames : {1, 2, 5, 10, 20})
            for (int p = 0; p < kPhotoCount; ++p)
                once(benchmark::RegisterBenchmark(
                    ("Budget/" + std::string(name) + "/frames:" + std::to_string(frames) + "/" + photoName(p)).c_str(),
                    budget, method, frames, p));
    for (int p = 0; p < kPhotoCount; ++p)
        once(benchmark::RegisterBenchmark(("Screen/" + photoName(p)).c_str(), screen, p));
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
