// tessary-assets as a program: its command line, and failures that name the file and leave nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

// Puts the program's path in front of the arguments, so a test lists just the options; an empty
// list runs the tool bare.
ProgramRun assetsTool(std::vector<std::string> args) {
    args.insert(args.begin(), testing_support::builtProgram("tessary-assets"));
    return testing_support::runProgram(args, 120);
}

// A source folder with the repository's font and scores and the given production description.
void writeSources(const testing_support::ScratchDirectory& dir, const std::string& plan) {
    // The src folder must exist already, as copy_file does not create it; both callers make it
    // first.
    for (const char* name : {"font.txt", "henki.score", "suhina.score"})
        fs::copy_file(fs::path(TESSARY_ASSETS_DIR) / name, dir.path() / "src" / name);
    dir.writeText("src/production.txt", plan);
}

TEST(AssetsProgram, CommandLine) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"--help"}, 0, "usage: tessary-assets"},
        {{}, 2, "--out DIR is needed"},
        {{"--out"}, 2, "--out needs a folder"},
        {{"--out", "x", "--only", "music"}, 2, "not music"},
        {{"--out", "x", "--fast"}, 2, "unknown option --fast"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = assetsTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        // Both streams are searched together, so a row fixes the words and the exit code but not
        // which stream carries them.
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
}

TEST(AssetsProgram, AMistakeInTheProductionDescriptionIsNamedWithItsLine) {
    testing_support::ScratchDirectory dir;
    fs::create_directories(dir.path() / "src");
    writeSources(dir, "photo a lxqt/wallpapers/fog.jpg\nsequence k%i 7\nstill 1 b 0.5 0.5 1\n");
    const ProgramRun run = assetsTool({"--out", (dir.path() / "out").string(), "--assets", (dir.path() / "src").string(),
                                       "--only", "pictures", "--quiet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("production.txt:3: unknown photo b"), std::string::npos) << run.err;
}

TEST(AssetsProgram, PicturesWithoutTheBrushAndPaperSayWhatIsMissingAndWriteNoPicture) {
    testing_support::ScratchDirectory dir;
    fs::create_directories(dir.path() / "src");
    std::string plan = "photo f backgrounds/mate/nature/FreshFlower.jpg\nsequence k%i 7\n";
    // All seven pictures of the sequence are given, so the description itself is complete and the
    // run gets as far as needing the brush and paper.
    for (int i = 1; i <= 7; ++i) plan += "still " + std::to_string(i) + " f 0.5 0.5 1\n";
    writeSources(dir, plan);
    const fs::path out = dir.path() / "out";
    // The out folder is new and --only pictures leaves the textures stage out, so nothing has made
    // brushA1.tga.
    const ProgramRun run = assetsTool({"--out", out.string(), "--assets", (dir.path() / "src").string(), "--only",
                                       "pictures", "--quiet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("brushA1.tga"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("build the textures first"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out / "Data" / "k1.stroke"));
    EXPECT_FALSE(fs::exists(out / ".stamps" / "pictures k.stamp"));  // so the next run tries again
}

}  // namespace
