// Whole-file reads: the bytes exactly, and every failure naming the file and why.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScratchDirectory.h"
#include "toolkit/WholeFile.h"

namespace {

TEST(WholeFile, ReadsEveryByteOfFilesOfAnySize) {
    testing_support::ScratchDirectory dir;
    // 65536 is a power of two and 200001 is odd, so a reader that works in power-of-two blocks
    // meets both an exactly filled block and a partly filled last one.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{200001}}) {
        std::vector<std::uint8_t> written(size);
        // The i / 251 term shifts the pattern as it goes on, so a repeated or misplaced stretch of
        // bytes would not match.
        for (std::size_t i = 0; i < size; ++i) written[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        const std::string path = dir.write(std::to_string(size) + ".bin", written);
        // The old bytes must be replaced, not added to; for the empty file the result has to be
        // empty.
        std::vector<std::uint8_t> read{1, 2, 3};
        std::string error;
        ASSERT_TRUE(toolkit::readWholeFile(path, &read, &error)) << error;
        EXPECT_EQ(read, written) << size;
    }
}

TEST(WholeFile, FailuresNameTheFileAndSayWhy) {
    testing_support::ScratchDirectory dir;
    const std::string big = dir.write("big.mp3", std::vector<std::uint8_t>(3 << 20, 0));
    const std::string odd = dir.write("odd.bin", std::vector<std::uint8_t>(1001, 0));
    // The limit is worded by its size: 2 << 20 bytes reads as 2 MiB, while 1000 is given in bytes.
    const struct {
        std::string path;
        std::uint64_t maxBytes;
        std::string why;
    } cases[] = {
        {dir.file("missing.stroke"), toolkit::kAnySize, "cannot open it (No such file or directory)"},
        {dir.path().string(), toolkit::kAnySize, "it is a folder, not a file"},
        {big, std::uint64_t{2} << 20, "it is larger than 2 MiB"},
        {odd, 1000, "it is larger than 1000 bytes"},
        {"", toolkit::kAnySize, "cannot open it (No such file or directory)"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes{1, 2, 3};
        toolkit::FileError error;
        EXPECT_FALSE(toolkit::readWholeFile(c.path, &bytes, &error, c.maxBytes)) << c.path;
        EXPECT_EQ(error.path, c.path);
        EXPECT_EQ(error.why, c.why);
        EXPECT_TRUE(bytes.empty()) << "nothing half-read is kept: " << c.path;
        std::string message;
        EXPECT_FALSE(toolkit::readWholeFile(c.path, &bytes, &message, c.maxBytes));
        // The string form joins path and reason with a colon, but gives the reason alone when the
        // path is empty.
        EXPECT_EQ(message, c.path.empty() ? c.why : c.path + ": " + c.why);
    }
}

// The limit is inclusive: 1000 bytes pass a limit of 1000, where the 1001-byte file above is
// refused.
TEST(WholeFile, AFileOfExactlyTheLimitIsRead) {
    testing_support::ScratchDirectory dir;
    const std::string path = dir.write("just.bin", std::vector<std::uint8_t>(1000, 9));
    std::vector<std::uint8_t> bytes;
    toolkit::FileError error;
    EXPECT_TRUE(toolkit::readWholeFile(path, &bytes, &error, 1000)) << error.message();
    EXPECT_EQ(bytes.size(), 1000u);
}

TEST(WholeFile, AFileThatGivesNoSizeIsReadToItsEndAndHeldToTheLimit) {
    // /proc/self/status has no size on disk (it says 0) but has bytes: the reader must not trust the size.
    std::vector<std::uint8_t> bytes;
    toolkit::FileError error;
    ASSERT_TRUE(toolkit::readWholeFile("/proc/self/status", &bytes, &error)) << error.message();
    EXPECT_GT(bytes.size(), 100u);
    // The reported size of 0 is within the limit of 10, so the refusal has to come from counting
    // the bytes actually read.
    EXPECT_FALSE(toolkit::readWholeFile("/proc/self/status", &bytes, &error, 10));
    EXPECT_EQ(error.why, "it is larger than 10 bytes");
}

}  // namespace
