#pragma once
// What the benchmarks that compare the two devices share: llvmpipe is given as many threads as the CPU device
// uses (the CPUs this process may run on, so `taskset` limits both alike), and Google Benchmark's run.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "raster/Renderer.h"

namespace bench_support {

// Headless, and the same thread count for both devices (unless LP_NUM_THREADS is set already).
inline void prepareDeviceBenchmark() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", std::to_string(raster::Renderer::availableCpus()).c_str(), 0);
}

// The core's clock while this thread runs, in GHz, measured (no cycle counters are needed, and a virtual
// machine often has none): a chain of dependent register additions, one per cycle on every x86 core, timed
// in the thread's own CPU time, the best of a few tries. 0 on other processors. A figure in cycles is then
// this clock times a time: it counts the cycles the cores could have run, stalls and waits included.
inline double coreClockGHz() {
#if defined(__x86_64__)
    const auto cpuSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    constexpr std::uint64_t kAdds = 40'000'000;
    double best = 0.0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::uint64_t x = 0;
        const std::uint64_t one = 1;
        const double start = cpuSeconds();
        for (std::uint64_t i = 0; i < kAdds / 8; ++i)
            asm volatile("add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
                         "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
                         : "+r"(x)
                         : "r"(one));
        const double seconds = cpuSeconds() - start;
        if (seconds > 0.0) best = std::max(best, static_cast<double>(kAdds) / seconds * 1e-9);
    }
    return best;
#else
    return 0.0;
#endif
}

// Google Benchmark's main: 0, or 1 for arguments it does not know.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
