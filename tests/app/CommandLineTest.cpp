#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using app::parseCommandLine;

TEST(CommandLine, NoArgumentsIsTheProductionsOwnBehaviour) {
    const auto r = parseCommandLine({});
    EXPECT_TRUE(r.error.empty());
    EXPECT_FALSE(r.options.window);
    EXPECT_EQ(r.options.frames, 0);
    EXPECT_EQ(r.options.fps, 60);
    EXPECT_TRUE(r.options.dataDir.empty());
    EXPECT_TRUE(r.options.captureFile.empty());
}

TEST(CommandLine, EveryOptionIsTaken) {
    const auto r = parseCommandLine({"--window", "--capture", "out.mp4", "--fps", "30", "--frames", "120", "--data",
                                     "tests/fixtures", "--hud", "--quiet"});
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.window);
    EXPECT_EQ(r.options.captureFile, "out.mp4");
    EXPECT_EQ(r.options.fps, 30);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.dataDir, "tests/fixtures");
    EXPECT_TRUE(r.options.hud);
    EXPECT_TRUE(r.options.quiet);
}

struct BadLine {
    std::vector<std::string> args;
    std::string errorStart;
};

TEST(CommandLine, BadLinesSayWhatIsWrong) {
    const BadLine cases[] = {
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--fps", "0"}, "--fps needs a whole number from 1 to 1000"},
        {{"--fps", "-5"}, "--fps needs a whole number"},
        {{"--capture"}, "--capture needs a file name"},
        {{"--capture", ""}, "--capture needs a file name"},
        {{"--data"}, "--data needs a directory"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const BadLine& c : cases) {
        const auto r = parseCommandLine(c.args);
        EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u) << c.args[0] << ": " << r.error;
    }
}

}  // namespace
