// Whole-run benchmark: plays a production from its first frame to the end of the closing fade on the real GL
// device (headless), on a virtual 60 fps clock, and reports per scene the frames per second drawn, the CPU
// time per frame on the calling thread, and the C++ allocations per frame (operator new calls inside
// updateFrame made by our own code; the painting must make none. The GL driver's own allocations, such as its
// shader compiler's, are not counted: an allocation counts when one of its first callers lies in this program).
//
//   bench_whole_run                      the fixture production (tests/fixtures)
//   TESSARY_BENCH_DATA=DIR bench_whole_run   the production whose Data/ is in DIR

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "demo/PlayerSession.h"
#include "gfx/GlDriver.h"
#include "platform/Window.h"

#include "AllocationCounter.h"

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
    double cpu = 0.0;
    std::uint64_t allocations = 0;
};

void wholeRun(benchmark::State& state) {
    const char* data = std::getenv("TESSARY_BENCH_DATA");
    const std::string dir = data ? data : std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    if (chdir(dir.c_str()) != 0) {
        state.SkipWithError(("cannot change into " + dir).c_str());
        return;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    findProgramCode();
    allocation_counter::filter = calledFromProgram;
    platform::WindowOptions options;
    options.title = "whole run";
    options.hidden = true;
    std::string error;
    auto window = platform::Window::create(options, &error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::map<demo::SceneKind, SceneTotals> totals;
    for (auto _ : state) {
        demo::SessionOptions sessionOptions;
        sessionOptions.soundOutput = sound::OutputMode::Offline;
        sessionOptions.virtualFps = 60;
        demo::PlayerSession session(sessionOptions);
        if (session.start(std::make_unique<gfx::GlDriver>(window->sdl())) != 0) {
            state.SkipWithError("the player session could not start");
            return;
        }
        while (!session.ended()) {
            const demo::SceneKind scene = session.currentScene();
            const double wall0 = wallSeconds();
            const double cpu0 = threadCpuSeconds();
            allocation_counter::count = 0;
            allocation_counter::counting = true;
            session.frame();
            allocation_counter::counting = false;
            SceneTotals& t = totals[scene];
            ++t.frames;
            t.cpu += threadCpuSeconds() - cpu0;
            t.wall += wallSeconds() - wall0;
            t.allocations += allocation_counter::count;
        }
        session.stop();
    }

    std::uint64_t frames = 0;
    for (const auto& [scene, t] : totals) {
        const std::string name = demo::sceneName(scene);
        state.counters[name + "_frames"] = static_cast<double>(t.frames) / static_cast<double>(state.iterations());
        state.counters[name + "_fps"] = static_cast<double>(t.frames) / t.wall;
        state.counters[name + "_cpu_ms_per_frame"] = t.cpu * 1000.0 / static_cast<double>(t.frames);
        state.counters[name + "_allocs_per_frame"] = static_cast<double>(t.allocations) / static_cast<double>(t.frames);
        frames += t.frames;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

}  // namespace


BENCHMARK(wholeRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
