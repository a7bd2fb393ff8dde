#pragma once
// What the benchmarks that compare the two devices share: llvmpipe is given as many threads as the CPU device
// uses (the CPUs this process may run on, so `taskset` limits both alike), and Google Benchmark's run.

#include <benchmark/benchmark.h>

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

// Google Benchmark's main: 0, or 1 for arguments it does not know.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
