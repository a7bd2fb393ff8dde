// The progress line where stderr is not a terminal (a log, a test): each line shown is a line of its own, a
// disabled progress shows none but still says what must be read.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/Progress.h"

namespace {

// An in-memory stream to read back what was shown. text and size must be declared before stream:
// its initializer takes their addresses, and members are initialized in order.
struct Log {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    std::string read() {
        // The flush is what brings text and size up to date with the writes so far.
        std::fflush(stream);
        return std::string(text, size);
    }
    ~Log() {
        // The stream must be closed before its buffer is freed.
        std::fclose(stream);
        std::free(text);
    }
};

TEST(Progress, InALogEachLineShownIsALineOfItsOwn) {
    Log log;
    toolkit::Progress progress(true, log.stream);
    EXPECT_FALSE(progress.terminal());
    EXPECT_TRUE(progress.due(0.25, 1e9)) << "the first line is always due";
    progress.show("[1/2] one");
    // The first interval is 0, so this would be due if that one were used; the next line swaps the
    // two.
    EXPECT_FALSE(progress.due(0.0, 1e9)) << "in a log, the log's interval counts";
    EXPECT_TRUE(progress.due(1e9, 0.0));
    progress.say("tessary-x: something failed");
    progress.show("[2/2] two");
    progress.finish();
    EXPECT_EQ(log.read(), "[1/2] one\ntessary-x: something failed\n[2/2] two\n");
}

TEST(Progress, DisabledItShowsNothingButStillSaysWhatMustBeRead) {
    Log log;
    toolkit::Progress progress(false, log.stream);
    progress.show("[1/2] one");
    progress.say("tessary-x: something failed");
    progress.finish();
    EXPECT_EQ(log.read(), "tessary-x: something failed\n");
}

TEST(Progress, BarFillsByTheShareDone) {
    EXPECT_EQ(toolkit::Progress::bar(0, 4, 8), "[........]");
    EXPECT_EQ(toolkit::Progress::bar(1, 4, 8), "[##......]");
    // Part cells are dropped: 3/4 of 10 is 7.5, shown as 7.
    EXPECT_EQ(toolkit::Progress::bar(3, 4, 10), "[#######...]");
    EXPECT_EQ(toolkit::Progress::bar(4, 4, 8), "[########]");
    EXPECT_EQ(toolkit::Progress::bar(9, 4, 8), "[########]") << "never more than full";
    EXPECT_EQ(toolkit::Progress::bar(0, 0, 4), "[####]") << "nothing to do is all done";
    // The default width is 30 cells, plus the two brackets.
    EXPECT_EQ(toolkit::Progress::bar(1, 2).size(), 32u);
}

}  // namespace
