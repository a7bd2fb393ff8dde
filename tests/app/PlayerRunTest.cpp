#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::builtProgram;
using testing_support::runProgram;

const std::string kFixtures = std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures";

TEST(PlayerRun, WindowRunsTheAskedFramesAndEndsWell) {
    const auto run = runProgram({builtProgram("tessary"), "--window", "--frames", "120", "--data", kFixtures});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("Assert"), std::string::npos) << run.err;
}

// A whole run through the real GL device: the sanitizer pass leaves it out (see test.sh).
TEST(WholeRunPlayer, FixtureProductionPlaysToItsEndByItself) {
    const auto run = runProgram(
        {builtProgram("tessary"), "--window", "--data", kFixtures, "--fps", "15"}, 600);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const char* scenes[] = {"scene OpeningSequence first-frame 0 ", "scene TitleScene first-frame ",
                            "scene SecondSequence first-frame ", "scene ClosingSequence first-frame ",
                            "total frames "};
    std::size_t at = 0;
    for (const char* line : scenes) {
        const std::size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << run.out;
        at = found;
    }
}

struct BadStart {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
};

TEST(PlayerRun, BadStartsSayWhyAndExitWithTheirCode) {
    const BadStart cases[] = {
        {{"--data", "/no/such/folder"}, 1, "cannot use the data directory '/no/such/folder'"},
        {{"--data", "/"}, 1, "no Data folder in /"},
        {{"--frames", "ten"}, 2, "--frames needs a whole number"},
        {{"--fullscreen"}, 2, "unknown option '--fullscreen'"},
    };
    for (const BadStart& c : cases) {
        std::vector<std::string> argv{builtProgram("tessary"), "--window"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto run = runProgram(argv);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(PlayerRun, NoWindowIsAnErrorThatSaysWhy) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    const auto run = runProgram({builtProgram("tessary"), "--window", "--data", kFixtures});
    if (previous)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Could not open the window"), std::string::npos) << run.err;
}

TEST(PlayerRun, HelpAndVersion) {
    const auto help = runProgram({builtProgram("tessary"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: tessary"), std::string::npos);
    const auto version = runProgram({builtProgram("tessary"), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Tessary Version 1.0\n");
}

TEST(PlayerRun, HelpSaysWhichRendererDraws) {
    const std::string line = "Renderer with these options on this machine: ";
    const auto automatic = runProgram({builtProgram("tessary"), "--help"});
    EXPECT_EQ(automatic.exitCode, 0);
    const std::size_t at = automatic.out.find(line);
    ASSERT_NE(at, std::string::npos) << automatic.out;
    const std::string chosen = automatic.out.substr(at + line.size(), 3);
    EXPECT_TRUE(chosen == "cpu" || chosen == "gl,") << automatic.out;
    const auto cpu = runProgram({builtProgram("tessary"), "--renderer", "cpu", "--help"});
    EXPECT_NE(cpu.out.find(line + "cpu, "), std::string::npos) << cpu.out;
    const auto gl = runProgram({builtProgram("tessary"), "--renderer", "gl", "--help"});
    EXPECT_NE(gl.out.find(line + "gl"), std::string::npos) << gl.out;
}

TEST(PlayerRun, EachRendererPlays) {
    for (const char* renderer : {"gl", "cpu", "auto"}) {
        const auto run = runProgram({builtProgram("tessary"), "--window", "--frames", "60", "--hud", "--renderer",
                                     renderer, "--data", kFixtures});
        EXPECT_EQ(run.exitCode, 0) << renderer << ": " << run.err;
        EXPECT_EQ(run.err.find("Assert"), std::string::npos) << renderer << ": " << run.err;
    }
}

TEST(PlayerRun, MissingFontIsReportedAndEndsTheRunWithAnError) {
    testing_support::ScratchDirectory dir;
    fs::create_directories(dir.path() / "Data");
    for (const auto& entry : fs::directory_iterator(kFixtures + "/Data"))
        if (entry.path().filename() != "font.txt")
            fs::create_symlink(entry.path(), dir.path() / "Data" / entry.path().filename());
    const auto run = runProgram({builtProgram("tessary"), "--window", "--data", dir.path().string(), "--frames", "300"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("FileReader::open: Error opening file"), std::string::npos) << run.err;
}

}  // namespace
