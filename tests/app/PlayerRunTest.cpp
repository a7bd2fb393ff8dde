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

// Playing needs a display; without one (and without a video driver asked for by name) the player says how to
// capture instead. (The whole run on the virtual clock, --fps, is checked beside capture, whose summary it
// must repeat.)
TEST(PlayerRun, WithoutADisplayItSaysHowToCapture) {
    testing_support::RunOptions options;
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    const auto run = runProgram({builtProgram("tessary"), "--data", kFixtures}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("there is no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("tessary --capture tessary.mp4"), std::string::npos) << run.err;
}

TEST(PlayerRun, HelpAndVersion) {
    const auto help = runProgram({builtProgram("tessary"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: tessary"), std::string::npos);
    const auto version = runProgram({builtProgram("tessary"), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Tessary Version 1.0\n");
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
