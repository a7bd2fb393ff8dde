#include "AssetBuilder.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "OutputFile.h"
#include "Progress.h"

namespace assets {

namespace fs = std::filesystem;

void AssetBuilder::addCheck(Stage stage,
                            std::function<bool(std::vector<std::string>* notes, std::string* error)> check) {
    checks_.emplace_back(stage, std::move(check));
}

namespace {

// Every recipe starts from the default floating-point state (round to nearest, no flushing of tiny values to
// zero), whatever a library that ran before on the same worker thread left set: otherwise the same recipe could
// compute different samples on different threads.
void resetFloatingPoint() {
#if defined(__SSE__)
    _mm_setcsr(0x1F80);
#endif
}

}  // namespace

std::string AssetBuilder::stampPath(const std::string& name) const {
    return (fs::path(options_.outDir) / ".stamps" / (name + ".stamp")).string();
}

bool AssetBuilder::run() {
    int total = 0;
    for (const Recipe& r : recipes_) total += selected(r.stage) ? 1 : 0;
    for (const auto& c : checks_) total += selected(c.first) ? 1 : 0;
    Progress progress(total, options_.quiet);
    std::mutex progressLock;
    // The builder's own program is an input of every recipe: a change to any recipe's code makes all stale.
    ContentHash program;
    program.addFile("/proc/self/exe");

    struct Job {
        const Recipe* recipe;
        std::string hash;
        bool fresh = false;
        bool ok = true;
        std::vector<std::string> notes;
    };
    bool ok = true;
    std::vector<std::string> report;
    // Stage after stage, since later stages read what earlier ones made (the painter paints with the brush
    // and over the paper); the hashes of a stage are taken when it starts, for the same reason.
    for (Stage stage : {Stage::Textures, Stage::Sounds, Stage::Pictures}) {
        if (!selected(stage)) continue;
        // First, in order: which recipes are up to date (their recorded notes are kept) and which must run.
        std::vector<Job> jobs;
        for (const Recipe& recipe : recipes_) {
            if (recipe.stage != stage) continue;
            ContentHash hash;
            hash.add(std::string_view(kRecipeVersion)).add(std::string_view(recipe.name));
            hash.add(static_cast<std::int64_t>(options_.quick)).add(static_cast<std::int64_t>(program.value()));
            recipe.inputs(&hash);
            Job job{&recipe, hash.hex(), false, true, {}};
            std::ifstream in(stampPath(recipe.name));
            std::string recorded;
            job.fresh = in && std::getline(in, recorded) && recorded == job.hash;
            for (const std::string& file : recipe.files)
                job.fresh = job.fresh && fs::exists(fs::path(options_.outDir) / file);
            if (job.fresh) {
                for (std::string line; std::getline(in, line);) job.notes.push_back(line);
                ++upToDate_;
                progress.start(recipe.name);
                progress.finish("up to date");
            }
            jobs.push_back(std::move(job));
        }

        // Then the stale ones, side by side: each writes its files, then its stamp, as soon as it is done.
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                Job& job = jobs[i];
                if (job.fresh) continue;
                {
                    std::lock_guard<std::mutex> lock(progressLock);
                    progress.start(job.recipe->name);
                }
                RecipeResult result;
                std::string error;
                resetFloatingPoint();
                bool made = job.recipe->make(&result, &error);
                for (const Product& product : result.products) {
                    if (!made) break;
                    made = writeFileAtomically((fs::path(options_.outDir) / product.file).string(), product.bytes,
                                               &error);
                }
                std::string stampText = job.hash + "\n";
                for (const std::string& note : result.notes) stampText += note + "\n";
                if (made) made = writeTextAtomically(stampPath(job.recipe->name), stampText, &error);
                std::lock_guard<std::mutex> lock(progressLock);
                job.ok = made;
                job.notes = std::move(result.notes);
                if (!made) progress.say("tessary-assets: " + job.recipe->name + ": " + error);
                progress.start(job.recipe->name);
                progress.finish(made ? "built" : "failed");
            }
        };
        const std::size_t threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
        std::vector<std::thread> workers;
        for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
        work();
        for (std::thread& worker : workers) worker.join();

        bool stageOk = true;
        for (const Job& job : jobs) {
            stageOk = stageOk && job.ok;
            built_ += job.fresh || !job.ok ? 0 : 1;
            report.insert(report.end(), job.notes.begin(), job.notes.end());
        }
        ok = ok && stageOk;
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
            report.insert(report.end(), notes.begin(), notes.end());
            progress.finish("");
        }
    }
    progress.done();
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    std::string error;
    if (!writeTextAtomically((fs::path(options_.outDir) / "report.txt").string(), text, &error)) {
        std::fprintf(stderr, "tessary-assets: %s\n", error.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace assets
