// The tools' command line: what each kind of argument accepts, and that --help and every usage error end the
// same way in every tool (the usage on stdout and 0; the message, a blank line and the usage on stderr and 2).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/CommandLine.h"

namespace {

const char* const kUsage = "usage: tool [options] FILE...\n";

// What a small tool made of every kind of option reads from `args`.
struct Parsed {
    // The values set here are what a test sees when the option is absent.
    std::string output;
    double factor = 1.0;
    double size = 5.0;
    long long count = 0;
    std::size_t method = 0;
    bool quiet = false;
    std::vector<std::string> files;
    bool stopped = false;
    // Starts at -1, which is neither of the codes the tests expect, 0 and 2.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Closes a memory stream and takes its text. The buffer is passed by reference because the stream
// may set or move it until it is closed, so it must be read after fclose. The caller of
// open_memstream owns the buffer, hence the free.
std::string drain(std::FILE* stream, char*& buffer) {
    std::fclose(stream);
    std::string text = buffer ? buffer : "";
    std::free(buffer);
    return text;
}

Parsed parse(std::vector<std::string> args) {
    // The program name takes the place of argv[0]. It has to go in before the pointers are
    // collected, since inserting may move the strings.
    args.insert(args.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    Parsed p;
    {
        // The inner block ends the life of the command line before drain closes the two streams it
        // was given.
        toolkit::CommandLine line(static_cast<int>(argv.size()), argv.data(), "tool", kUsage, out, err);
        // Each pass handles one argument, and the readers that need a value also take the argument
        // after it. An error or --help ends the loop, as the tests with further bad arguments
        // show.
        while (line.next()) {
            if (line.is("-o")) line.value(&p.output, "a file name");
            else if (line.is("--factor")) line.number(&p.factor, 0.05, 4);
            else if (line.is("--size")) line.positiveNumber(&p.size, 16);
            else if (line.is("--count")) line.wholeNumber(&p.count, 1, 1000);
            else if (line.is("--method")) line.choice({"fast", "good", "best"}, &p.method);
            else if (line.is("--quiet")) p.quiet = true;
            else if (!line.isOption()) p.files.push_back(line.argument());
            else line.unknown();
        }
        // Reached after --help or an earlier error too. The tests expect no second message then,
        // so fail must change nothing once the line has stopped.
        if (p.files.empty()) line.fail("no file given");
        p.stopped = line.stopped();
        p.exitCode = line.exitCode();
    }
    p.out = drain(out, outText);
    p.err = drain(err, errText);
    return p;
}

TEST(CommandLine, ReadsEveryKindOfArgument) {
    const Parsed p = parse({"a", "-o", "-x.png", "--factor", "0.5", "--count", "12", "--method", "best", "--quiet",
                            "-", "b", "--size", "16"});
    EXPECT_FALSE(p.stopped);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(p.output, "-x.png") << "a value is taken as it is, even with a dash";
    EXPECT_EQ(p.factor, 0.5);
    // 16 is the maximum given to positiveNumber, so the upper bound is included.
    EXPECT_EQ(p.size, 16.0);
    EXPECT_EQ(p.count, 12);
    // choice stores the position in its list: best is the third word, so 2.
    EXPECT_EQ(p.method, 2u);
    EXPECT_TRUE(p.quiet);
    EXPECT_EQ(p.files, (std::vector<std::string>{"a", "-", "b"})) << "a lone dash is not an option";
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "");
}

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutputAndEndsWithZero) {
    // The first two lists name no file, so they also reach the missing-file check after the loop.
    // In the third, --bad comes after --help and must never be looked at.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"a", "--help", "--bad"}}) {
        const Parsed p = parse(args);
        EXPECT_TRUE(p.stopped) << args[0];
        EXPECT_EQ(p.exitCode, 0) << args[0];
        EXPECT_EQ(p.out, kUsage) << args[0];
        EXPECT_EQ(p.err, "") << "no error after --help, not even the missing file";
    }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongThenTheUsageAndEndWithTwo) {
    // A missing value leaves out the "not ..." part, and an empty file name counts as missing.
    // "1x" must fail although it begins with a number, and nan needs care because every ordering
    // comparison with it is false. The twenty-digit count does not fit a long long and must be
    // refused, not wrapped into the range.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"a", "--colour", "red"}, "unknown option --colour"},
        {{"a", "-o"}, "-o needs a file name"},
        {{"a", "-o", ""}, "-o needs a file name"},
        {{"a", "--factor", "5"}, "--factor needs a number from 0.05 to 4, not 5"},
        {{"a", "--factor", "1x"}, "--factor needs a number from 0.05 to 4, not 1x"},
        {{"a", "--factor", "nan"}, "--factor needs a number from 0.05 to 4, not nan"},
        {{"a", "--factor"}, "--factor needs a number from 0.05 to 4"},
        {{"a", "--size", "0"}, "--size needs a number above 0 and at most 16, not 0"},
        {{"a", "--size", "-1"}, "--size needs a number above 0 and at most 16, not -1"},
        {{"a", "--count", "2.5"}, "--count needs a whole number from 1 to 1000, not 2.5"},
        {{"a", "--count", "0"}, "--count needs a whole number from 1 to 1000, not 0"},
        {{"a", "--count", "99999999999999999999"}, "--count needs a whole number from 1 to 1000, not 99999999999999999999"},
        {{"a", "--method", "quick"}, "--method needs fast, good or best, not quick"},
        {{}, "no file given"},
        {{"a", "b", "--x=1"}, "unknown option --x=1"},
        // Only the first error is shown.
        {{"--count", "0", "--factor", "9"}, "--count needs a whole number from 1 to 1000, not 0"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_TRUE(p.stopped) << c.says;
        EXPECT_EQ(p.exitCode, 2) << c.says;
        EXPECT_EQ(p.out, "") << c.says;
        // Compared whole, so extra output fails as well: the tool name and message, a blank line,
        // then the usage.
        EXPECT_EQ(p.err, "tool: " + c.says + "\n\n" + kUsage);
    }
}

}  // namespace
