/*
 * Gives parseCommandLine argument lists without a program name and checks the error text and the
 * options that come back. An empty error means the line was accepted. Covered are the defaults, a
 * line of many options together, the renderer names, and lines that must be refused.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using app::parseCommandLine;

TEST(CommandLine, NoArgumentsIsTheProductionsOwnBehaviour) {
    const auto r = parseCommandLine({});
    EXPECT_TRUE(r.error.empty());
    EXPECT_FALSE(r.options.window);
    // Zero stands for no --frames given; it cannot be asked for, since "--frames 0" is refused in
    // the bad lines below.
    EXPECT_EQ(r.options.frames, 0);
    EXPECT_EQ(r.options.fps, 60);
    EXPECT_TRUE(r.options.dataDir.empty());
    EXPECT_TRUE(r.options.captureFile.empty());
    EXPECT_EQ(r.options.renderer, app::RendererKind::Auto);
}

TEST(CommandLine, EveryOptionIsTaken) {
    const auto r = parseCommandLine({"--window", "--capture", "out.mp4", "--fps", "30", "--frames", "120", "--data",
                                     "tests/fixtures", "--hud", "--quiet", "--renderer", "cpu"});
    // Stops here on a parse error, so that its text is shown without a row of failed option checks
    // after it.
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.window);
    EXPECT_EQ(r.options.captureFile, "out.mp4");
    EXPECT_EQ(r.options.fps, 30);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.dataDir, "tests/fixtures");
    EXPECT_TRUE(r.options.hud);
    EXPECT_TRUE(r.options.quiet);
    EXPECT_EQ(r.options.renderer, app::RendererKind::Cpu);
}

TEST(CommandLine, RendererNamesTheDeviceAndTheUsageSaysSo) {
    const std::pair<const char*, app::RendererKind> names[] = {
        {"gl", app::RendererKind::Gl}, {"cpu", app::RendererKind::Cpu}, {"auto", app::RendererKind::Auto}};
    // Each name is checked both ways: "cpu" must parse to RendererKind::Cpu, and rendererName must
    // turn that back into "cpu".
    for (const auto& [name, kind] : names) {
        const auto r = parseCommandLine({"--renderer", name});
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.options.renderer, kind) << name;
        EXPECT_STREQ(app::rendererName(kind), name);
    }
    EXPECT_NE(app::usageText().find("--renderer R"), std::string::npos);
    EXPECT_NE(app::usageText().find("llvmpipe"), std::string::npos);
}

struct BadLine {
    std::vector<std::string> args;
    std::string errorStart;
};

TEST(CommandLine, BadLinesSayWhatIsWrong) {
    // The numbers include one with a tail: "12x" must be refused, not read as 12. An empty file
    // name counts as a missing one.
    const BadLine cases[] = {
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "0"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "--frames needs a whole number"},
        {{"--fps", "0"}, "--fps needs a whole number from 1 to 1000"},
        {{"--fps", "-5"}, "--fps needs a whole number"},
        {{"--capture"}, "--capture needs a file name"},
        {{"--capture", ""}, "--capture needs a file name"},
        {{"--data"}, "--data needs a directory"},
        {{"--renderer"}, "--renderer needs gl, cpu or auto"},
        {{"--renderer", "vulkan"}, "--renderer needs gl, cpu or auto, not 'vulkan'"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const BadLine& c : cases) {
        const auto r = parseCommandLine(c.args);
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // when the message begins with errorStart and npos otherwise, even if the text occurs
        // further on.
        EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u) << c.args[0] << ": " << r.error;
    }
}

}  // namespace
