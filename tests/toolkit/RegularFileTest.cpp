#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "toolkit/RegularFile.h"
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
        std::FILE* file = toolkit::openRegularFile(c.path.c_str(), &why);
        EXPECT_EQ(file != nullptr, *c.why == '\0') << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        if (!file) continue;
        char bytes[4] = {};
        EXPECT_EQ(std::fread(bytes, 1, 4, file), 3u) << c.path;  // reads block again as usual
        EXPECT_STREQ(bytes, "abc");
        std::fclose(file);
    }
    std::string why;
    EXPECT_EQ(toolkit::openRegularFile(nullptr, &why), nullptr);
    EXPECT_EQ(why, "no file name");
}

}  // namespace
