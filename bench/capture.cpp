// Capture benchmark: the whole demo captured to an MP4 at 60 fps, as `tessary --capture` does it, and how fast
// that is against the demo's own length (x real time: 2.0 means a 100 s demo is captured in 50 s), with the split
// of the wall time between rendering the frames, reading them back, mixing the sound, waiting for the encoder
// (ffmpeg, a process of its own that encodes while the next frames render) and the rest (start-up, the encoder's
// last frames and the file's move into place).
//
// Productions: the fixture production, and the full production weight generated from it (SyntheticProduction.h:
// every picture's three stroke sets full), on each device. Arguments: weight (0 fixture, 2 full) and device (0 GL,
// 1 CPU). The video goes to a temporary file, removed afterwards.
//
//   bench_capture --benchmark_filter='weight:2'

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "capture/Capture.h"
#include "raster/Renderer.h"

#include "DeviceBench.h"
#include "SyntheticProduction.h"

namespace {

void captureRun(benchmark::State& state) {
    const auto weight = static_cast<bench_support::Weight>(state.range(0));
    const bool cpu = state.range(1) != 0;
    const std::string fixture = std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    std::string error;
    const std::string dir = bench_support::productionFolder(weight, fixture, &error);
    if (dir.empty() || chdir(dir.c_str()) != 0) {
        state.SkipWithError(("no production: " + error + " " + dir).c_str());
        return;
    }
    const std::filesystem::path video = std::filesystem::temp_directory_path() / "tessary-bench-capture.mp4";

    capture::CaptureSettings settings;
    settings.file = video.string();
    settings.fps = 60;
    settings.quiet = true;
    settings.renderer = cpu ? display::RendererKind::Cpu : display::RendererKind::Gl;
    capture::CaptureTimes sum;
    for (auto _ : state) {
        capture::CaptureTimes times;
        // The capture's scene summary goes to stdout, where the benchmark's table is: sent to /dev/null instead.
        std::fflush(stdout);
        const int savedOut = dup(STDOUT_FILENO);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
        const int code = capture::runCapture(settings, &times);
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
        if (code != 0) {
            state.SkipWithError("the capture failed (see above)");
            return;
        }
        sum.total += times.total;
        sum.rendering += times.rendering;
        sum.readBack += times.readBack;
        sum.sound += times.sound;
        sum.waitingForEncoder += times.waitingForEncoder;
        sum.frames += times.frames;
        sum.demoSeconds += times.demoSeconds;
    }
    std::error_code ignored;
    std::filesystem::remove(video, ignored);

    const auto share = [&](double part) { return 100.0 * part / sum.total; };
    state.counters["frames"] = static_cast<double>(sum.frames) / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = sum.demoSeconds / sum.total;
    state.counters["capture_fps"] = static_cast<double>(sum.frames) / sum.total;
    state.counters["rendering_percent"] = share(sum.rendering);
    state.counters["read_back_percent"] = share(sum.readBack);
    state.counters["sound_percent"] = share(sum.sound);
    state.counters["encoder_wait_percent"] = share(sum.waitingForEncoder);
    state.counters["rest_percent"] =
        share(sum.total - sum.rendering - sum.readBack - sum.sound - sum.waitingForEncoder);
    state.counters["threads"] = static_cast<double>(raster::Renderer::availableCpus());
    state.SetLabel(std::string(bench_support::weightName(weight)) + ", " + (cpu ? "CPU device" : "GL device (llvmpipe)"));
}

}  // namespace

BENCHMARK(captureRun)
    ->ArgNames({"weight", "device"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    bench_support::prepareDeviceBenchmark();
    return bench_support::runBenchmarks(argc, argv);
}
