/*
 * Pins how the two stroke readers behave at the edges of their data: MemoryReader over a block in
 * memory and FileReader over a file on disk. Each test creates a RecordingReporter first, so that
 * the reports a reader makes can be compared as text. The readers differ on short data:
 * MemoryReader fills the missing bytes with zeros, while FileReader leaves them untouched. The
 * readAll cases share one parameterized test, which checks the bytes delivered, the report, and
 * that nothing past them is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "StrokeTestFiles.h"
#include "platform/QuitRequest.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"
#include "support/RecordingReporter.h"

namespace {

using strokes::FileReader;
using strokes::kStrokeBlockSize;
using strokes::MemoryReader;
using strokes_test::ScratchDir;
using testing_support::RecordingReporter;

// The step of 7 makes neighbouring bytes differ (1, 8, 15, ...), so data read from a position a
// few bytes off does not match. The pattern repeats every 256 bytes.
std::vector<std::uint8_t> numbered(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(MemoryReader, ReadEndingExactlyAtTheEndReportsAndStillDelivers) {
    RecordingReporter reporter;
    const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryReader reader(block, 8);
    std::uint8_t out[4] = {};
    // The two reads split four bytes as 4 x 1 and 1 x 4; only the second reaches the end of the
    // block, and that alone triggers the report.
    reader.read(out, 4, 1);
    EXPECT_EQ(reporter.count(), 0u);
    EXPECT_EQ(reader.remaining(), 4);
    reader.read(out, 1, 4);
    EXPECT_EQ(reporter.assertMessages(), std::vector<std::string>{""});
    // The assert's message is empty, so the source file named in the full text is what tells where
    // it came from.
    EXPECT_NE(reporter.reports()[0].text.find("File : strokes/MemoryReader.cpp"), std::string::npos);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(reader.position(), 8);
    EXPECT_EQ(reader.remaining(), 0);
}

TEST(MemoryReader, ReadPastTheEndDeliversZerosForTheMissingBytes) {
    RecordingReporter reporter;
    const std::uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    MemoryReader reader(block, 6);
    std::uint8_t out[4];
    reader.read(out, 4, 1);
    // Refilled with a marker so that the zeros expected below can only have been written by the
    // read, not left from before.
    std::memset(out, 0xEE, sizeof out);
    reader.read(out, 4, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{5, 6, 0, 0}));
    std::memset(out, 0xEE, sizeof out);
    reader.read(out, 4, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(reporter.assertMessages().size(), 2u);
    // The position stops at the block's size: the reads asked for 12 bytes in all, but just 6
    // exist.
    EXPECT_EQ(reader.position(), 6);
}

TEST(MemoryReader, ReadAfterCloseReportsAndDeliversZeros) {
    RecordingReporter reporter;
    // The leading bytes are not zero, so a read that still reached the block after close would
    // show in the word.
    const std::uint8_t block[16] = {9, 9, 9, 9};
    MemoryReader reader(block, 16);
    reader.close();
    std::uint32_t word = 0xDEADBEEF;
    reader.read(&word, 4, 1);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(reporter.assertMessages(), std::vector<std::string>{""});
    EXPECT_EQ(reader.remaining(), 0);
}

TEST(FileReader, FileThatCannotBeOpenedShowsTheBoxWithPathAndReasonAndAsksToQuit) {
    RecordingReporter reporter;
    // The quit request belongs to the process, not to the test. It is cleared here so that an
    // earlier one cannot satisfy the check below, and again at the end so that later tests do not
    // see this one.
    platform::clearQuitRequest();
    ScratchDir dir;
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {dir.file("missing.stroke"), "No such file or directory"},
        {dir.path().string(), "Is a directory"},
        {"/dev/null", "Not a regular file (a character device)"},
        // A named pipe without a writer: a plain open would wait for one for ever.
        {dir.fifo("pipe.stroke"), "Not a regular file (a named pipe)"},
    };
    for (const auto& c : cases) {
        // Each case expects exactly one report, at index 0, so those of the previous case have to
        // go.
        reporter.clear();
        FileReader reader;
        EXPECT_FALSE(reader.open(c.path.c_str())) << c.path;
        EXPECT_FALSE(reader.isOpen());
        ASSERT_EQ(reporter.count(), 1u);
        EXPECT_EQ(reporter.reports()[0].caption, "FileReader::open");
        EXPECT_EQ(reporter.reports()[0].text, "Error opening file \"" + c.path + "\": " + c.why);
    }
    EXPECT_TRUE(platform::quitPosted());
    EXPECT_EQ(platform::quitExitCode(), platform::ExitError);
    platform::clearQuitRequest();
}

TEST(FileReader, ShortReadReportsAndKeepsWhatWasRead) {
    RecordingReporter reporter;
    ScratchDir dir;
    FileReader reader;
    ASSERT_TRUE(reader.open(dir.write("three", {1, 2, 3}).c_str()));
    std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    reader.read(out, 1, 4);
    const std::string expected = "Problem reading file. \"" + dir.file("three") + "\": the file ends early";
    EXPECT_EQ(reporter.countAsserts(expected), 1u) << reporter.reports()[0].text;
    // The three bytes that exist arrive, and the fourth keeps its marker.
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{1, 2, 3, 0xEE}));
    EXPECT_EQ(reader.remaining(), 0);

    reader.close();
    reader.read(out, 1, 1);
    // After close there is no path to name, so the message is shorter. The first report begins
    // with the same words and is still in the list, so a count of 1 relies on whole messages being
    // compared.
    EXPECT_EQ(reporter.countAsserts("Problem reading file."), 1u);
}

TEST(FileReader, RemainingFollowsReads) {
    RecordingReporter reporter;
    ScratchDir dir;
    FileReader reader;
    ASSERT_TRUE(reader.open(dir.write("ten", numbered(10)).c_str()));
    EXPECT_EQ(reader.remaining(), 10);
    std::uint8_t byte;
    reader.read(&byte, 1, 1);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(reader.remaining(), 9);
    EXPECT_EQ(reporter.count(), 0u);
}

struct ReadAllCase {
    std::size_t fileSize;
    std::size_t skip;      // bytes read with `read` before readAll
    std::size_t expected;  // bytes readAll delivers
    const char* report;    // the one report, "{}" standing for the quoted path; null: no report
};

// Also serves as the test name, so it may hold only letters, digits and underscores, and each pair
// of size and skip may appear only once in the list below.
std::string nameOf(const ReadAllCase& c) {
    return "file" + std::to_string(c.fileSize) + "skip" + std::to_string(c.skip);
}
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages;
// without it the struct would appear as raw bytes.
void PrintTo(const ReadAllCase& c, std::ostream* out) { *out << nameOf(c); }

class ReadAll : public ::testing::TestWithParam<ReadAllCase> {};

TEST_P(ReadAll, ReadsFromTheCurrentPositionAndNeverPastTheBlock) {
    const ReadAllCase c = GetParam();
    RecordingReporter reporter;
    ScratchDir dir;
    const std::vector<std::uint8_t> content = numbered(c.fileSize);
    FileReader reader;
    const std::string path = dir.write("file", content);
    ASSERT_TRUE(reader.open(path.c_str()));
    // The extra byte keeps the vector from being empty when nothing is skipped.
    std::vector<std::uint8_t> skipped(c.skip + 1);
    if (c.skip > 0) reader.read(skipped.data(), 1, c.skip);

    // The marker fill lets the last loop detect a write beyond the delivered bytes.
    std::vector<std::uint8_t> block(kStrokeBlockSize, 0xAB);
    EXPECT_EQ(reader.readAll(block.data()), c.expected);
    if (c.report) {
        std::string expected = c.report;
        // Every report in the list needs its placeholder: without one, find returns npos and
        // replace throws.
        expected.replace(expected.find("{}"), 2, "\"" + path + "\"");
        EXPECT_EQ(reporter.assertMessages(), std::vector<std::string>{expected});
    } else {
        EXPECT_EQ(reporter.count(), 0u);
    }
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<long>(c.expected),
                           content.begin() + static_cast<long>(c.skip)));
    // ASSERT rather than EXPECT, so that an overrun stops at its first byte instead of printing up
    // to a million failures.
    for (std::size_t i = c.expected; i < block.size(); ++i) ASSERT_EQ(block[i], 0xAB) << "byte " << i;
}

// The limit applies to what is left, not to the file's size: 0x100000 bytes are one too many, but
// with one byte skipped the remaining 0xFFFFF fit and nothing is reported. In the last case the
// skipping read ends exactly at the end of the file, which FileReader, unlike MemoryReader, does
// not report.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadAll,
    ::testing::Values(
        ReadAllCase{0xFFFFF, 0, 0xFFFFF, nullptr},
        ReadAllCase{0x100000, 0, 0xFFFFF,
                    "{} is too long: 1048576 bytes to read, and at most 1048575 fit; only those are read."},
        ReadAllCase{0x100000, 1, 0xFFFFF, nullptr},  // 0xFFFFF left
        ReadAllCase{0x180000, 0, 0xFFFFF,
                    "{} is too long: 1572864 bytes to read, and at most 1048575 fit; only those are read."},
        ReadAllCase{100, 10, 90, nullptr},
        ReadAllCase{0, 0, 0, "Nothing to read in {}: it is empty."},
        ReadAllCase{5, 5, 0, "Nothing to read in {}: nothing is left after what was read."}),
    [](const ::testing::TestParamInfo<ReadAllCase>& info) { return nameOf(info.param); });

TEST(FileReader, ReadAllWithoutAFileReportsAndWritesNothing) {
    RecordingReporter reporter;
    FileReader reader;
    std::vector<std::uint8_t> block(kStrokeBlockSize, 0xAB);
    EXPECT_EQ(reader.readAll(block.data()), 0u);
    // The assert carries no text, the result is 0, and the block keeps its fill.
    EXPECT_EQ(reporter.assertMessages(), std::vector<std::string>{""});
    EXPECT_EQ(block[0], 0xAB);
}

}  // namespace
