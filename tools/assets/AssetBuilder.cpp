#include "AssetBuilder.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "toolkit/AtomicFile.h"
#include "toolkit/WorkerPool.h"

namespace assets {

namespace fs = std::filesystem;

struct AssetBuilder::Job {
    const Recipe* recipe;
    std::string hash;
    bool fresh = false;
    bool ok = true;
    std::vector<std::string> notes;
};

void AssetBuilder::addCheck(Stage stage,
                            std::function<bool(std::vector<std::string>* notes, std::string* error)> check) {
    checks_.emplace_back(stage, std::move(check));
}

namespace {

// Stale recipes run side by side on this many threads at most.
constexpr unsigned kMaxRecipeThreads = 8;

// Every recipe starts from the default floating-point state (round to nearest, no flushing of tiny values to
// zero), whatever a library that ran before on the same worker thread left set: otherwise the same recipe could
// compute different samples on different threads.
void resetFloatingPoint() {
#if defined(__SSE__)
    _mm_setcsr(0x1F80);
#endif
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string AssetBuilder::stampFile(const std::string& name) { return ".stamps/" + name + ".stamp"; }

bool AssetBuilder::writeOutput(const std::string& file, std::span<const std::uint8_t> bytes,
                               std::string* error) const {
    const fs::path path = fs::path(options_.outDir) / file;
    std::error_code ignored;  // a folder that cannot be made is named by the write that follows
    fs::create_directories(path.parent_path(), ignored);
    return toolkit::writeFileAtomically(path.string(), bytes, error);
}

bool AssetBuilder::run() {
    int total = 0;
    for (const Recipe& r : recipes_) total += selected(r.stage) ? 1 : 0;
    for (const auto& c : checks_) total += selected(c.first) ? 1 : 0;
    BuildProgress progress(total, options_.quiet);
    // The builder's own program is an input of every recipe: a change to any recipe's code makes all stale.
    ContentHash program;
    program.addFile("/proc/self/exe");
    toolkit::WorkerPool pool(static_cast<int>(std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxRecipeThreads))));

    bool ok = true;
    std::vector<std::string> report;
    // Stage after stage, since later stages read what earlier ones made (the painter paints with the brush
    // and over the paper); the hashes of a stage are taken when it starts, for the same reason.
    for (Stage stage : {Stage::Textures, Stage::Sounds, Stage::Pictures}) {
        if (!selected(stage)) continue;
        std::vector<Job> jobs = planStage(stage, program.value(), progress);
        runStale(jobs, pool, progress);
        const bool stageOk = collect(jobs, &report);
        ok = runChecks(stage, stageOk, progress, &report) && stageOk && ok;
    }
    progress.done();
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    std::string error;
    if (!writeOutput("report.txt", bytesOf(text), &error)) {
        std::fprintf(stderr, "tessary-assets: %s\n", error.c_str());
        ok = false;
    }
    return ok;
}

std::vector<AssetBuilder::Job> AssetBuilder::planStage(Stage stage, std::uint64_t programHash,
                                                       BuildProgress& progress) {
    // In order: which recipes are up to date (their recorded notes are kept) and which must run.
    std::vector<Job> jobs;
    for (const Recipe& recipe : recipes_) {
        if (recipe.stage != stage) continue;
        ContentHash hash;
        hash.add(std::string_view(kRecipeVersion)).add(std::string_view(recipe.name));
        hash.add(static_cast<std::int64_t>(options_.quick)).add(static_cast<std::int64_t>(programHash));
        recipe.inputs(&hash);
        Job job{&recipe, hash.hex(), false, true, {}};
        std::ifstream in(fs::path(options_.outDir) / stampFile(recipe.name));
        std::string recorded;
        job.fresh = in && std::getline(in, recorded) && recorded == job.hash && outputsIntact(in, recipe, &job.notes);
        if (job.fresh) {
            ++upToDate_;
            progress.start(recipe.name);
            progress.finish("up to date");
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// A stamp: the inputs' hash; the number of files made, then a line "HASH FILE" for each; then the notes.
bool AssetBuilder::outputsIntact(std::istream& stamp, const Recipe& recipe, std::vector<std::string>* notes) const {
    std::string line;
    std::size_t count = 0;
    if (!std::getline(stamp, line) || (count = std::strtoul(line.c_str(), nullptr, 10)) == 0) return false;
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::getline(stamp, line) || line.size() < 18 || line[16] != ' ') return false;
        const std::string file = line.substr(17);
        ContentHash content;
        if (!content.addFile((fs::path(options_.outDir) / file).string()) || content.hex() != line.substr(0, 16))
            return false;
        checked.push_back(file);
    }
    for (const std::string& file : recipe.files)
        if (std::find(checked.begin(), checked.end(), file) == checked.end()) return false;
    std::vector<std::string> read;
    while (std::getline(stamp, line)) read.push_back(line);
    *notes = std::move(read);
    return true;
}

bool AssetBuilder::make(const Job& job, RecipeResult* result, std::string* error) const {
    resetFloatingPoint();
    if (!job.recipe->make(result, error)) return false;
    for (const Product& product : result->products) {
        if (product.bytes.empty()) {
            *error = product.file + ": the recipe made no bytes";
            return false;
        }
        if (!writeOutput(product.file, product.bytes, error)) return false;
    }
    std::string stampText = job.hash + "\n" + std::to_string(result->products.size()) + "\n";
    for (const Product& product : result->products) {
        ContentHash content;
        content.add(product.bytes.data(), product.bytes.size());
        stampText += content.hex() + " " + product.file + "\n";
    }
    for (const std::string& note : result->notes) stampText += note + "\n";
    // Last: a stamp says its files are all there.
    return writeOutput(stampFile(job.recipe->name), bytesOf(stampText), error);
}

void AssetBuilder::runStale(std::vector<Job>& jobs, toolkit::WorkerPool& pool, BuildProgress& progress) {
    // Side by side: each writes its files, then its stamp, as soon as it is done.
    std::mutex progressLock;
    pool.run(static_cast<int>(jobs.size()), [&](int index, int) {
        Job& job = jobs[static_cast<std::size_t>(index)];
        if (job.fresh) return;
        {
            std::lock_guard<std::mutex> lock(progressLock);
            progress.start(job.recipe->name);
        }
        RecipeResult result;
        std::string error;
        const bool made = make(job, &result, &error);
        std::lock_guard<std::mutex> lock(progressLock);
        job.ok = made;
        job.notes = std::move(result.notes);
        if (!made) progress.say("tessary-assets: " + job.recipe->name + ": " + error);
        progress.start(job.recipe->name);
        progress.finish(made ? "built" : "failed");
    });
}

bool AssetBuilder::collect(const std::vector<Job>& jobs, std::vector<std::string>* report) {
    bool stageOk = true;
    for (const Job& job : jobs) {
        stageOk = stageOk && job.ok;
        built_ += job.fresh || !job.ok ? 0 : 1;
        report->insert(report->end(), job.notes.begin(), job.notes.end());
    }
    return stageOk;
}

bool AssetBuilder::runChecks(Stage stage, bool stageOk, BuildProgress& progress, std::vector<std::string>* report) {
    bool ok = true;
    for (const auto& [checkStage, check] : checks_) {
        if (checkStage != stage) continue;
        progress.start("checks");
        if (!stageOk) {
            // They would only repeat the failure as missing files.
            progress.finish("skipped: a recipe failed");
            continue;
        }
        std::string error;
        std::vector<std::string> notes;
        if (!check(&notes, &error)) {
            progress.say("tessary-assets: " + error);
            ok = false;
        }
        report->insert(report->end(), notes.begin(), notes.end());
        progress.finish("");
    }
    return ok;
}

}  // namespace assets
