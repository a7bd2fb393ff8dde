// Whole-run benchmark: plays a production from its first frame to the end of the closing fade on each device
// (headless), on a virtual 60 fps clock, side by side in one run, and reports per scene the frames per second
// drawn, the mean and the worst frame time, the CPU time per frame on the calling thread, the C++ allocations
// per frame (operator new calls inside updateFrame made by our own code, the CPU device's worker threads
// included; the painting must make none. The GL driver's own allocations, such as its shader compiler's, are
// not counted: an allocation counts when one of its first callers lies in this program), and for the CPU device
// its frame rate as a multiple of the GL device's in the same run.
//
// The CPU device also reports how far each scene is from what the machine could do: the pixels its stamp core
// drew per frame (blended: by draws with blending on, the brush stamps and the composite; all: those, the
// draws with blending off and the fills) and the cycles spent per pixel, counted as the core clock (measured
// at the start, see coreClockGHz, and printed as clock_GHz) times the frame's wall time times the drawing
// threads: the cycles the machine gave the frame, stalls, waits and the calling thread's own work included.
//
// Productions: the fixture production, and two generated from it at production weight (SyntheticProduction.h:
// "typical" and "full"), made in the temporary folder on first use. Arguments: weight (0 fixture, 1 typical,
// 2 full) and device (0 GL; 1 CPU, the fastest pixel loops this CPU runs; 2 CPU, the AVX2 loops even where the
// CPU has AVX-512, to compare the two paths in one run). Threads: every CPU the process may use (run it under
// taskset to use fewer); llvmpipe is told the same number (LP_NUM_THREADS) unless it is set already.
//
//   bench_whole_run --benchmark_filter='weight:2'      the full weight on every device
//   TESSARY_BENCH_DATA=DIR bench_whole_run             DIR's Data/ in place of the fixture production (weight 0:
//                                                      the production itself, e.g. DIR=/work/ref)

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "demo/PlayerSession.h"
#include "gfx/GlDriver.h"
#include "gfx/SoftDriver.h"
#include "platform/Window.h"
#include "raster/Renderer.h"

#include "AllocationCounter.h"
#include "DeviceBench.h"
#include "SyntheticProduction.h"

namespace {


// The address range of this program's own code (the player's core library is linked in statically).
struct CodeRange {
    std::uintptr_t begin = 0, end = 0;
} programCode;

void findProgramCode() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
                    programCode.begin = info->dlpi_addr + ph.p_vaddr;
                    programCode.end = programCode.begin + ph.p_memsz;
                }
            }
            return 1;  // the first object is the program itself
        },
        nullptr);
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder now, not inside a counted allocation
}

// The first caller that is not the standard library decides. Standard-library code instantiated in this
// program also serves the shared libraries (the driver's compiler calls this program's copy of std::string),
// so such frames are looked through.
bool calledFromProgram() {
    void* frames[8];
    const int n = backtrace(frames, 8);
    for (int i = 1; i < n; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (address < programCode.begin || address >= programCode.end) return false;
        Dl_info info{};
        const char* name = dladdr(frames[i], &info) && info.dli_sname ? info.dli_sname : "";
        const bool library = std::strncmp(name, "_ZNSt", 5) == 0 || std::strncmp(name, "_ZNKSt", 6) == 0 ||
                             std::strncmp(name, "_ZSt", 4) == 0 || std::strncmp(name, "_Znw", 4) == 0 ||
                             std::strncmp(name, "_Zna", 4) == 0;
        if (!library) return true;
    }
    return false;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct SceneTotals {
    std::uint64_t frames = 0;
    double wall = 0.0;
    double worst = 0.0;
    double cpu = 0.0;
    std::uint64_t allocations = 0;
    raster::Renderer::PixelCounts pixels;  // the CPU device's
};

enum class DeviceKind { Gl = 0, Cpu = 1, CpuAvx2 = 2 };

// The GL device's frame rate per weight and scene, for the CPU device's ratio.
std::map<std::pair<int, demo::SceneKind>, double> glFps;

double clockGHz = 0.0;  // measured once, in main

void wholeRun(benchmark::State& state) {
    const auto weight = static_cast<bench_support::Weight>(state.range(0));
    const auto kind = static_cast<DeviceKind>(state.range(1));
    const bool cpu = kind != DeviceKind::Gl;
    gfx::SoftDeviceOptions softOptions;
    if (kind == DeviceKind::CpuAvx2) {
        if (!raster::simdAvailable(raster::Simd::Avx2)) {
            state.SkipWithError("this CPU has no AVX2");
            return;
        }
        softOptions.simd = raster::Simd::Avx2;
    }
    const char* data = std::getenv("TESSARY_BENCH_DATA");
    const std::string fixture = data ? data : std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    std::string error;
    const std::string dir = bench_support::productionFolder(weight, fixture, &error);
    if (dir.empty() || chdir(dir.c_str()) != 0) {
        state.SkipWithError(("no production: " + error + " " + dir).c_str());
        return;
    }
    findProgramCode();
    allocation_counter::filter = calledFromProgram;
    platform::WindowOptions options;
    options.title = "whole run";
    options.hidden = true;
    options.width = static_cast<int>(gfx::kScreenMode.width);
    options.height = static_cast<int>(gfx::kScreenMode.height);
    options.openGl = !cpu;
    auto window = platform::Window::create(options, &error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::map<demo::SceneKind, SceneTotals> totals;
    unsigned threads = 0;
    raster::Simd simd = raster::Simd::Portable;
    for (auto _ : state) {
        demo::SessionOptions sessionOptions;
        sessionOptions.soundOutput = sound::OutputMode::Offline;
        sessionOptions.virtualFps = 60;
        demo::PlayerSession session(sessionOptions);
        std::unique_ptr<gfx::Driver> driver;
        gfx::SoftDriver* softDriver = nullptr;
        if (cpu) {
            auto made = std::make_unique<gfx::SoftDriver>(window->sdl(), softOptions);
            softDriver = made.get();
            driver = std::move(made);
        } else {
            driver = std::make_unique<gfx::GlDriver>(window->sdl());
        }
        if (session.start(std::move(driver)) != 0) {
            state.SkipWithError("the player session could not start");
            return;
        }
        gfx::SoftDevice* soft = softDriver ? softDriver->lastDevice() : nullptr;
        if (soft) {
            threads = soft->threads();
            simd = soft->simd();
        }
        while (!session.ended()) {
            const demo::SceneKind scene = session.currentScene();
            const raster::Renderer::PixelCounts pixels0 = soft ? soft->pixelCounts() : raster::Renderer::PixelCounts{};
            const double wall0 = wallSeconds();
            const double cpu0 = threadCpuSeconds();
            allocation_counter::count = 0;
            allocation_counter::counting = true;
            session.frame();
            allocation_counter::counting = false;
            const double wall = wallSeconds() - wall0;
            SceneTotals& t = totals[scene];
            if (soft) {
                // Exact: the frame ends with the device's present, which waits for every queued draw.
                const raster::Renderer::PixelCounts pixels = soft->pixelCounts();
                t.pixels.blended += pixels.blended - pixels0.blended;
                t.pixels.unblended += pixels.unblended - pixels0.unblended;
                t.pixels.filled += pixels.filled - pixels0.filled;
            }
            ++t.frames;
            t.cpu += threadCpuSeconds() - cpu0;
            t.wall += wall;
            t.worst = std::max(t.worst, wall);
            t.allocations += allocation_counter::count;
        }
        session.stop();
    }

    std::uint64_t frames = 0;
    for (const auto& [scene, t] : totals) {
        const std::string name = demo::sceneName(scene);
        const double fps = static_cast<double>(t.frames) / t.wall;
        state.counters[name + "_frames"] = static_cast<double>(t.frames) / static_cast<double>(state.iterations());
        state.counters[name + "_fps"] = fps;
        state.counters[name + "_mean_ms"] = t.wall * 1000.0 / static_cast<double>(t.frames);
        state.counters[name + "_worst_ms"] = t.worst * 1000.0;
        state.counters[name + "_cpu_ms_per_frame"] = t.cpu * 1000.0 / static_cast<double>(t.frames);
        state.counters[name + "_allocs_per_frame"] = static_cast<double>(t.allocations) / static_cast<double>(t.frames);
        const auto key = std::make_pair(static_cast<int>(weight), scene);
        if (!cpu) glFps[key] = fps;
        else if (glFps.count(key)) state.counters[name + "_x_gl"] = fps / glFps[key];
        if (cpu && t.pixels.blended > 0) {
            const double perFrame = 1.0 / static_cast<double>(t.frames);
            const double cycles = clockGHz * 1e9 * t.wall * threads;
            state.counters[name + "_blended_Mpx_per_frame"] = static_cast<double>(t.pixels.blended) * perFrame / 1e6;
            state.counters[name + "_all_Mpx_per_frame"] = static_cast<double>(t.pixels.all()) * perFrame / 1e6;
            state.counters[name + "_cycles_per_blended_px"] = cycles / static_cast<double>(t.pixels.blended);
            state.counters[name + "_cycles_per_px"] = cycles / static_cast<double>(t.pixels.all());
        }
        frames += t.frames;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["threads"] = static_cast<double>(cpu ? threads : raster::Renderer::availableCpus());
    if (cpu) state.counters["clock_GHz"] = clockGHz;
    std::string label = std::string(bench_support::weightName(weight)) + ", ";
    label += cpu ? std::string("CPU device, ") + raster::simdName(simd) + " loops" : "GL device (llvmpipe)";
    state.SetLabel(label);
}

}  // namespace

BENCHMARK(wholeRun)
    ->ArgNames({"weight", "device"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    bench_support::prepareDeviceBenchmark();
    clockGHz = bench_support::coreClockGHz();
    return bench_support::runBenchmarks(argc, argv);
}
