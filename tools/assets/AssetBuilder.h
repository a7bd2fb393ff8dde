#pragma once
// assets — builds the production's Data folder from the sources in assets/ and the packages the bootstrap
// installs (photos, the General MIDI soundfont, espeak-ng, sox).
//
// What it does: runs a list of recipes; each recipe makes one or more files (a Data file and its previews) from
// inputs it names, and is skipped when its stamp says its inputs have not changed since it last made its files
// and those files are still there, byte for byte as it made them (the stamp holds a hash of each: a file emptied,
// cut or damaged since is made again). The builder's own program counts as an input of every recipe, so a rebuilt builder
// remakes everything once. Stages run in order (textures, sounds, pictures: the painter reads the brush and the
// paper); within a stage, stale recipes run side by side on up to 8 threads (a recipe must not touch another's
// state); the report keeps the recipes' order whatever finished first. Files are written to a temporary name and
// renamed (toolkit/AtomicFile.h); stamps are written last, so an interrupted build redoes exactly what it did not
// finish. Every recipe is deterministic: the same inputs give byte-identical files.
//
// What it does not do: decide what the player loads (the names are the player's), or run anything through a
// shell.
//
// How it fails: a recipe that fails says why (naming the file); so does one that makes a file of no bytes. The
// build goes on with the other recipes and `run` returns false at the end. Nothing half-written is left under a
// real name.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "BuildProgress.h"
#include "ContentHash.h"

namespace toolkit {
class WorkerPool;
}

namespace assets {

enum class Stage { Textures, Sounds, Pictures };

struct Product {
    std::string file;  // relative to the output folder, e.g. "Data/canvas.jpg"
    std::vector<std::uint8_t> bytes;
};

struct RecipeResult {
    std::vector<Product> products;
    std::vector<std::string> notes;  // figures for the build report
};

struct Recipe {
    std::string name;
    Stage stage = Stage::Textures;
    std::vector<std::string> files;                 // what it makes, relative to the output folder
    std::function<void(ContentHash*)> inputs;       // adds everything the files depend on
    std::function<bool(RecipeResult*, std::string* error)> make;
};

struct BuildOptions {
    std::string outDir;
    std::string assetsDir;   // the sources: font.txt, production.txt, the scores
    bool quick = false;      // a small production for tests: 3 pictures per sequence
    bool onlyStage = false;
    Stage only = Stage::Textures;
    bool quiet = false;
};

class AssetBuilder {
public:
    explicit AssetBuilder(BuildOptions options) : options_(std::move(options)) {}
    const BuildOptions& options() const { return options_; }
    void add(Recipe recipe) { recipes_.push_back(std::move(recipe)); }
    // A check that runs after the recipes of `stage` (when that stage ran); its notes join the report.
    void addCheck(Stage stage, std::function<bool(std::vector<std::string>* notes, std::string* error)> check);
    // Runs every recipe of the selected stages; writes the report (report.txt in the output folder).
    bool run();
    int built() const { return built_; }
    int upToDate() const { return upToDate_; }

private:
    struct Job;
    bool selected(Stage stage) const { return !options_.onlyStage || options_.only == stage; }
    // Where a recipe's stamp is, relative to the output folder.
    static std::string stampFile(const std::string& name);
    // The phases of a stage: which recipes are up to date, running the others, the report's lines, the checks.
    std::vector<Job> planStage(Stage stage, std::uint64_t programHash, BuildProgress& progress);
    void runStale(std::vector<Job>& jobs, toolkit::WorkerPool& pool, BuildProgress& progress);
    bool collect(const std::vector<Job>& jobs, std::vector<std::string>* report);
    bool runChecks(Stage stage, bool stageOk, BuildProgress& progress, std::vector<std::string>* report);
    // Whether the files a stamp (after its first line) records are there as recorded; reads the stamp's notes.
    bool outputsIntact(std::istream& stamp, const Recipe& recipe, std::vector<std::string>* notes) const;
    // Makes a recipe's products and stamp; false with `error` when anything failed.
    bool make(const Job& job, RecipeResult* result, std::string* error) const;
    // Writes `bytes` to `file` (relative to the output folder), making its folder when missing.
    bool writeOutput(const std::string& file, std::span<const std::uint8_t> bytes, std::string* error) const;
    BuildOptions options_;
    std::vector<Recipe> recipes_;
    std::vector<std::pair<Stage, std::function<bool(std::vector<std::string>*, std::string*)>>> checks_;
    int built_ = 0;
    int upToDate_ = 0;
};

// Part of every stamp, so stamps of another stamp format never match.
inline constexpr const char* kRecipeVersion = "tessary-assets 2";

}  // namespace assets
