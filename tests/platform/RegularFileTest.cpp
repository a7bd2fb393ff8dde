/*
 * Checks opening and reading data files when something else may stand at the path. Each case makes
 * its file in a scratch directory, then compares both the result and the exact reason text, which
 * stays empty on success. The first test covers opening, the second the size limit of a whole
 * read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RegularFile.h"
#include "support/ScratchDirectory.h"

namespace {

using testing_support::ScratchDirectory;

// Whatever stands where a data file is expected: only a regular file (or a link to one) is read, and nothing
// makes the open wait (a named pipe without a writer would block a plain open for ever).
TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
    ScratchDirectory dir;
    const std::string regular = dir.writeText("font.txt", "abc");
    std::filesystem::create_symlink(regular, dir.path() / "link.txt");
    std::filesystem::create_directory(dir.path() / "folder");
    // An empty reason doubles as the mark of success: the loop expects an open file exactly where
    // it is empty.
    const struct {
        std::string path;
        const char* why;  // empty: opens
    } cases[] = {
        {regular, ""},
        {dir.file("link.txt"), ""},
        {dir.file("missing.txt"), "No such file or directory"},
        {dir.file("folder"), "Is a directory"},
        {dir.fifo("pipe.txt"), "Not a regular file (a named pipe)"},
        {"/dev/null", "Not a regular file (a character device)"},
        {"", "no file name"},
    };
    for (const auto& c : cases) {
        std::string why;
        std::FILE* file = platform::openRegularFile(c.path.c_str(), &why);
        EXPECT_EQ(file != nullptr, *c.why == '\0') << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        if (!file) continue;
        char bytes[4] = {};
        // Asking for four bytes of a three-byte file also meets its end, and the untouched fourth
        // byte stays zero, ending the string for the comparison below.
        EXPECT_EQ(std::fread(bytes, 1, 4, file), 3u) << c.path;  // reads block again as usual
        EXPECT_STREQ(bytes, "abc");
        std::fclose(file);
    }
    std::string why;
    EXPECT_EQ(platform::openRegularFile(nullptr, &why), nullptr);
    EXPECT_EQ(why, "no file name");
}

TEST(RegularFile, AWholeReadStopsAtTheCallersLimitBeforeReadingAnything) {
    ScratchDirectory dir;
    const struct {
        std::size_t length;
        std::uint64_t limit;
        // The limit is inclusive: 10 bytes pass a limit of 10 and 11 do not. The last row is one
        // byte over 3 MiB, 3 x 1048576 + 1 = 3145729.
        const char* why;  // empty: read
    } cases[] = {
        {0, 10, ""},
        {10, 10, ""},
        {11, 10, "it is 11 bytes long, more than the 10 bytes accepted"},
        {(3u << 20) + 1, 3u << 20, "it is 3145729 bytes long, more than the 3 MiB accepted"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> content(c.length, 0x5A);
        const std::string path = dir.write("data.bin", content);
        // Starts with old content, so the comparison below shows that a read replaces it and a
        // refusal leaves the vector empty.
        std::vector<std::uint8_t> bytes = {1, 2, 3};
        std::string why;
        EXPECT_EQ(platform::readRegularFile(path.c_str(), c.limit, &bytes, &why), *c.why == '\0') << c.length;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(bytes, *c.why ? std::vector<std::uint8_t>{} : content) << c.length;
    }
    std::vector<std::uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(platform::readRegularFile(dir.fifo("pipe.bin").c_str(), 100, &bytes, &why));
    EXPECT_EQ(why, "Not a regular file (a named pipe)");
}

}  // namespace
