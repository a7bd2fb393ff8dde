#include "AssetBuilder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OutputFile.h"
#include "Progress.h"

namespace assets {

namespace fs = std::filesystem;

void AssetBuilder::addCheck(Stage stage,
                            std::function<bool(std::vector<std::string>* notes, std::string* error)> check) {
    checks_.emplace_back(stage, std::move(check));
}

std::string AssetBuilder::stampPath(const std::string& name) const {
    return (fs::path(options_.outDir) / ".stamps" / (name + ".stamp")).string();
}

bool AssetBuilder::run() {
    int total = 0;
    for (const Recipe& r : recipes_) total += selected(r.stage) ? 1 : 0;
    for (const auto& c : checks_) total += selected(c.first) ? 1 : 0;
    Progress progress(total, options_.quiet);
    // The builder's own program is an input of every recipe: a change to any recipe's code makes all stale.
    ContentHash program;
    program.addFile("/proc/self/exe");
    bool ok = true;
    std::vector<std::string> report;
    for (const Recipe& recipe : recipes_) {
        if (!selected(recipe.stage)) continue;
        progress.start(recipe.name);
        ContentHash hash;
        hash.add(std::string_view(kRecipeVersion)).add(std::string_view(recipe.name));
        hash.add(static_cast<std::int64_t>(options_.quick)).add(static_cast<std::int64_t>(program.value()));
        recipe.inputs(&hash);
        const std::string stamp = stampPath(recipe.name);

        // Up to date: the stamp holds this hash and every file is there; its notes are the recorded ones.
        std::ifstream in(stamp);
        std::string recorded;
        bool fresh = in && std::getline(in, recorded) && recorded == hash.hex();
        for (const std::string& file : recipe.files) fresh = fresh && fs::exists(fs::path(options_.outDir) / file);
        if (fresh) {
            for (std::string line; std::getline(in, line);) report.push_back(line);
            ++upToDate_;
            progress.finish("up to date");
            continue;
        }
        RecipeResult result;
        std::string error;
        bool made = recipe.make(&result, &error);
        for (const Product& product : result.products) {
            if (!made) break;
            made = writeFileAtomically((fs::path(options_.outDir) / product.file).string(), product.bytes, &error);
        }
        if (!made) {
            progress.say("tessary-assets: " + recipe.name + ": " + error);
            progress.finish("failed");
            ok = false;
            continue;
        }
        std::string stampText = hash.hex() + "\n";
        for (const std::string& note : result.notes) {
            stampText += note + "\n";
            report.push_back(note);
        }
        if (!writeTextAtomically(stamp, stampText, &error)) {
            progress.say("tessary-assets: " + error);
            ok = false;
        }
        ++built_;
        progress.finish("built");
    }
    for (const auto& [stage, check] : checks_) {
        if (!selected(stage)) continue;
        progress.start("checks");
        std::string error;
        std::vector<std::string> notes;
        if (!check(&notes, &error)) {
            progress.say("tessary-assets: " + error);
            ok = false;
        }
        report.insert(report.end(), notes.begin(), notes.end());
        progress.finish("");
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
