/*
 * Drives capture::OutputFile through its life on real scratch folders: create() opens a temporary
 * file beside the target, and commit() renames it into place. If the object dies without a commit,
 * the temporary file goes with it. The tests look at the folder itself, by names, sizes, mode bits
 * and number of entries, as well as at the error texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "capture/OutputFile.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// Counts direct children only, but includes names that start with a dot, as the temporary file's
// does.
std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(OutputFile, CommitRenamesTheTemporaryFileOverTheTarget) {
    testing_support::ScratchDirectory dir;
    // The target starts with text in it, so the size of 0 after the commit can only come from the
    // new, unwritten file.
    const std::string target = dir.writeText("film.mp4", "an older capture");
    capture::OutputFile file;
    std::string error;
    ASSERT_TRUE(file.create(target, &error)) << error;
    const fs::path temporary = file.temporaryPath();
    EXPECT_EQ(temporary.parent_path(), dir.path()) << "beside the target, so the rename stays on one disk";
    EXPECT_EQ(temporary.filename().string().rfind(".film.mp4.", 0), 0u) << temporary;
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_TRUE(file.commit(&error)) << error;
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(fs::file_size(target), 0u) << "the new file replaced the old one";
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "an ordinary file, not a private temporary one";
}

TEST(OutputFile, AnUncommittedFileLeavesNothingBehind) {
    testing_support::ScratchDirectory dir;
    {
        capture::OutputFile file;
        std::string error;
        ASSERT_TRUE(file.create(dir.file("film.mp4"), &error)) << error;
        EXPECT_EQ(entries(dir.path()), 1u);
    }
    // The inner block has ended, so the destructor has run and must have removed the one entry
    // counted before.
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(OutputFile, TargetsThatCannotBeWrittenSayWhy) {
    testing_support::ScratchDirectory dir;
    fs::create_directory(dir.path() / "folder");
    const struct {
        std::string target;
        std::string says;
    } cases[] = {
        {dir.file("no-such-folder/film.mp4"), "cannot write in the folder '" + dir.file("no-such-folder") + "'"},
        {dir.file("folder"), "is a folder"},
        {dir.file("folder") + "/", "is a folder"},
        {"", "no file name given"},
    };
    for (const auto& c : cases) {
        capture::OutputFile file;
        std::string error;
        EXPECT_FALSE(file.create(c.target, &error)) << c.target;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The one entry is "folder", made above: a refused create() leaves no temporary file beside
    // it.
    EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
