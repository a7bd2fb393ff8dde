/*
 * Runs the built tessary-textshot program as a child process and judges it from outside, by its
 * exit code, its stderr text and the picture file it leaves. Each run writes into a scratch
 * directory of its own, so a picture found there can only come from that run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

using testing_support::builtProgram;
using testing_support::runProgram;

const std::string kFont = std::string(TESSARY_TEST_SOURCE_DIR) + "/../assets/font.txt";

// One run: the text arguments passed after the options, and what stderr must contain. An empty
// warnings list demands an empty stderr.
struct Shot {
    std::vector<std::string> texts;
    std::vector<std::string> warnings;  // each a whole line of stderr, in order
};

TEST(Textshot, WarnsAboutCharactersTheFontLacksAndLinesTheCanvasCutsAndStillWritesThePicture) {
    const Shot cases[] = {
        {{"@8,4:abc", "@8,60:zalte"}, {}},
        {{"ABC 123 abc"},
         {"tessary-textshot: line 1 \"ABC 123 abc\": the font has no glyph for A B C 1 2 3 (left blank)"}},
        {{"@8,4:fits", "@300,100:runs off the right"},
         {"tessary-textshot: line 2 \"runs off the right\": runs past the canvas's right edge and is cut there"}},
        {{"@-20,250:Low"},
         {"tessary-textshot: line 1 \"Low\": the font has no glyph for L (left blank)",
          "runs past the canvas's left and bottom edges and is cut there (its ink spans x -"}},
    };
    for (const Shot& c : cases) {
        testing_support::ScratchDirectory dir;
        std::vector<std::string> argv{builtProgram("tessary-textshot"), "--font", kFont, "-o", dir.file("t.png")};
        argv.insert(argv.end(), c.texts.begin(), c.texts.end());
        const auto run = runProgram(argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("t.png"))) << c.texts[0];
        // Needed as a separate check, because the loop below tests nothing when the list is empty.
        if (c.warnings.empty()) {
            EXPECT_EQ(run.err, "") << c.texts[0];
        }
        // Each entry is searched for anywhere in stderr, so a fragment is enough: the last case
        // stops at "x -" and leaves the measured numbers open.
        for (const std::string& part : c.warnings) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
}

TEST(Textshot, AFontThatCannotBeOpenedIsNamedWithTheReasonAndNothingIsWritten) {
    testing_support::ScratchDirectory dir;
    const auto run = runProgram({builtProgram("tessary-textshot"), "--font", dir.file("none.txt"), "-o",
                                 dir.file("t.png"), "abc"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Error opening file \"" + dir.file("none.txt") + "\": No such file or directory"),
              std::string::npos)
        << run.err;
    // A font failure must come before any output is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.png")));
}

}  // namespace
