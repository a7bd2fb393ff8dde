#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "mp3encode/Mp3Encoder.h"

#include "support/EnvironmentVariable.h"
#include "support/FixtureWithout.h"
#include "support/ProcessState.h"
#include "support/RunProgram.h"
#include "support/WorkingDirectory.h"

namespace {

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
    testing_support::EnvironmentVariable video("SDL_VIDEODRIVER", "no-such-video-driver");
    const auto run = runProgram({builtProgram("tessary"), "--window", "--data", kFixtures});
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

// A run on the virtual clock ended by a signal did not reach its end: it says so, prints no summary (it would be
// a partial one) and exits with 128 + the signal's number, as a capture does.
TEST(PlayerRun, ASignalEndsAVirtualClockRunWithItsCodeAndNoSummary) {
    const struct {
        int signal;
        int exitCode;
        const char* says;
    } cases[] = {
        {SIGINT, 130, "interrupted by SIGINT (Ctrl-C)"},
        {SIGTERM, 143, "interrupted by SIGTERM"},
        {SIGHUP, 129, "interrupted by SIGHUP (the terminal closed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        testing_support::RunOptions options;
        bool sent = false;
        // At 1000 frames a second the fixture production runs for minutes: the signal lands mid-run, once the
        // player handles it.
        options.whileRunning = [&](pid_t child, double seconds) {
            if (!sent && (testing_support::catchesSignal(child, c.signal) || seconds > 20)) {
                kill(child, c.signal);
                sent = true;
            }
        };
        const auto run =
            runProgram({builtProgram("tessary"), "--window", "--data", kFixtures, "--fps", "1000"}, options);
        ASSERT_TRUE(sent);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("total frames"), std::string::npos) << run.out;
    }
}

// Started under nohup (SIGHUP ignored), a run goes on when its terminal closes, to its end.
TEST(PlayerRun, ASignalIgnoredByWhoStartedItStaysIgnored) {
    testing_support::RunOptions options;
    bool sent = false, ignored = false;
    // Once the player has its handlers (it has SIGINT's): SIGHUP must still be ignored, and is sent.
    options.whileRunning = [&](pid_t child, double seconds) {
        if (!sent && (testing_support::catchesSignal(child, SIGINT) || seconds > 20)) {
            ignored = testing_support::ignoresSignal(child, SIGHUP);
            kill(child, SIGHUP);
            sent = true;
        }
    };
    const auto run = runProgram({"/usr/bin/nohup", builtProgram("tessary"), "--window", "--data", kFixtures, "--fps",
                                 "1000", "--frames", "100"},
                                options);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(ignored);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("total frames 103"), std::string::npos) << run.out;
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

TEST(PlayerRun, MissingFontIsReportedWithItsPathAndWhyAndEndsTheRunWithAnError) {
    testing_support::FixtureWithout fixture({"font.txt"});
    const auto run = runProgram({builtProgram("tessary"), "--window", "--data", fixture.path().string(), "--frames",
                                 "300"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string expected = "FileReader::open: Error opening file \"" + fixture.path().string() +
                                 "/Data/font.txt\": No such file or directory\n";
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
}

TEST(PlayerRun, MissingPictureIsReportedWithItsPathAsGivenUnderDataAndEndsTheRunWithAnError) {
    testing_support::FixtureWithout fixture({"kir01.stroke"}, "prod");
    testing_support::WorkingDirectory cwd(fixture.root());
    const auto run = runProgram({builtProgram("tessary"), "--window", "--data", "prod/", "--frames", "300"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("FileReader::open: Error opening file \"prod/Data/kir01.stroke\": No such file or "
                           "directory\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Data//"), std::string::npos) << run.err;
}

// Files under the production's names that are no assets: named pipes (which used to block the player in open()
// for ever), headers that claim sizes that would cost gigabytes, damaged data, a font that draws none of the
// texts. Each is refused or reported by name and why, at once; the run never hangs.
TEST(PlayerRun, HostileDataFilesAreRefusedByNameWithoutWaitingOrExhaustingMemory) {
    const std::vector<std::uint8_t> hugeTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 32, 0};
    const std::vector<std::uint8_t> cutTga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 32, 0, 0xFF, 1};
    const std::vector<float> quiet(8000 * 60 * 6, 0.0f);  // six minutes of silence at 8 kHz
    const std::vector<std::uint8_t> longSound = mp3encode::encodeMp3(quiet, mp3encode::EncodeOptions{8000, 1, false, 32});
    const struct {
        std::vector<std::string> pipes;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        std::vector<std::string> says;  // after the production's folder
    } runs[] = {
        {{"font.txt", "canvas.jpg", "henki.mp3"},
         {{"brushA1.tga", hugeTga}, {"brushA2_small.tga", cutTga}, {"suhina.mp3", longSound}},
         {"/Data/font.txt\": Not a regular file (a named pipe)",
          "/Data/canvas.jpg\": Not a regular file (a named pipe).",
          "/Data/brushA1.tga\": it is 20000 x 20000 pixels, larger than the 16384 pixels a side a texture may have.",
          "/Data/brushA2_small.tga\": a TGA whose pixel data ends early: 0 of its 4096 pixels are there",
          "/Data/henki.mp3\": Not a regular file (a named pipe)",
          "/Data/suhina.mp3\": the sound is longer than 5 minutes: its header announces 6.0 minutes"}},
        {{"kir01.stroke"},
         {{"font.txt", {'a', '\n', '*', '\n', '.', '\n', '!', '\n'}}},
         {"/Data/font.txt\" has no glyph that draws z a l t e o r v n i m g h b d u p y s f x",
          "/Data/kir01.stroke\": Not a regular file (a named pipe)"}},
    };
    for (const auto& r : runs) {
        std::vector<std::string> replaced = r.pipes;
        for (const auto& f : r.files) replaced.push_back(f.first);
        testing_support::FixtureWithout fixture({});
        for (const std::string& name : replaced) std::filesystem::remove(fixture.data(name));
        for (const std::string& name : r.pipes) ASSERT_EQ(mkfifo(fixture.data(name).c_str(), 0600), 0) << name;
        for (const auto& f : r.files)
            std::ofstream(fixture.data(f.first), std::ios::binary)
                .write(reinterpret_cast<const char*>(f.second.data()), static_cast<std::streamsize>(f.second.size()));
        const auto run = runProgram(
            {builtProgram("tessary"), "--window", "--data", fixture.path().string(), "--frames", "300"}, 60);
        EXPECT_FALSE(run.timedOut) << r.pipes[0];
        EXPECT_EQ(run.exitCode, 1) << run.err;
        for (const std::string& says : r.says)
            EXPECT_NE(run.err.find(fixture.path().string() + says), std::string::npos) << says << "\n" << run.err;
    }
}

// The player run twice with `args`: as given, then with --quiet. Both must end well.
struct LoudAndQuiet {
    testing_support::ProgramRun loud, quiet;
};
LoudAndQuiet runLoudAndQuiet(const std::vector<std::string>& args) {
    std::vector<std::string> argv{builtProgram("tessary"), "--window", "--data", kFixtures};
    argv.insert(argv.end(), args.begin(), args.end());
    LoudAndQuiet runs{runProgram(argv), {}};
    argv.push_back("--quiet");
    runs.quiet = runProgram(argv);
    EXPECT_EQ(runs.loud.exitCode, 0) << runs.loud.err;
    EXPECT_EQ(runs.quiet.exitCode, 0) << runs.quiet.err;
    return runs;
}

TEST(PlayerRun, QuietSilencesTheNoSoundCardWarning) {
    testing_support::EnvironmentVariable audio("SDL_AUDIODRIVER", "no-such-audio-driver");
    testing_support::EnvironmentVariable video("SDL_VIDEODRIVER", "offscreen");  // no display server to complain
    const LoudAndQuiet runs = runLoudAndQuiet({"--frames", "3"});
    EXPECT_NE(runs.loud.err.find("sound: no sound card"), std::string::npos) << runs.loud.err;
    EXPECT_EQ(runs.quiet.err, "");
    EXPECT_EQ(runs.quiet.out, "");
}

// On the virtual clock the player prints a summary of the scenes; --quiet leaves it out. (A whole-run suite: the
// sanitizer pass leaves it out, see test.sh.)
TEST(WholeRunPlayer, QuietLeavesOutTheSummary) {
    const LoudAndQuiet runs = runLoudAndQuiet({"--fps", "60", "--frames", "3"});
    EXPECT_NE(runs.loud.out.find("total frames "), std::string::npos) << runs.loud.out;
    EXPECT_EQ(runs.quiet.out, "");
}

}  // namespace
