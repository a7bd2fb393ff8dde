// Asset build benchmark: the whole production built by tessary-assets from scratch, and rebuilt after one
// photo of the production description changed (the other outputs stay up to date). Wall time; the builder
// runs its recipes on up to 8 threads.
//
//   bench_assets_build                     the quick production (3 pictures per sequence)
//   TESSARY_BENCH_FULL=1 bench_assets_build    the whole production

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ChildProcess.h"

namespace {

namespace fs = std::filesystem;

bool full() { return std::getenv("TESSARY_BENCH_FULL") != nullptr; }

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("tessary-bench-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void buildOrFail(benchmark::State& state, const fs::path& out, const fs::path& sources) {
    std::vector<std::string> argv = {std::string(TESSARY_BINARY_DIR) + "/tessary-assets", "--out", out.string(),
                                     "--assets", sources.string(), "--quiet"};
    if (!full()) argv.push_back("--quick");
    const assets::ChildResult run = assets::runChild(argv);
    if (!run.ok) state.SkipWithError(run.message.c_str());
}

void BM_BuildFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = scratch("scratch");
        state.ResumeTiming();
        buildOrFail(state, out, TESSARY_ASSETS_DIR);
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
}

// The last still of the closing sequence is painted from another photo.
void BM_RebuildAfterOnePhotoChanged(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = scratch("rebuild"), sources = scratch("sources");
        fs::copy(TESSARY_ASSETS_DIR, sources, fs::copy_options::recursive);
        buildOrFail(state, out, sources);
        std::ifstream in(sources / "production.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string plan = text.str();
        const std::string from = "lxqt/wallpapers/Butterfly-Kenneth-Wimer.jpg";
        plan.replace(plan.find(from), from.size(), "backgrounds/mate/nature/GreenMeadow.jpg");
        std::ofstream(sources / "production.txt") << plan;
        state.ResumeTiming();
        buildOrFail(state, out, sources);
        state.PauseTiming();
        fs::remove_all(out);
        fs::remove_all(sources);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BuildFromScratch)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RebuildAfterOnePhotoChanged)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
