// Files written whole or not at all: the temporary file beside the target, the rename over an older target,
// and every failure leaving the folder as it was.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchDirectory.h"
#include "toolkit/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using toolkit::AtomicFile;
using toolkit::FileError;

// Counts direct children only, without going into subfolders. Names starting with a dot are
// included, so a leftover temporary file would be counted.
std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell them apart has to check existence or size too.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The permissions a plainly created file gets: with a mask of 022 this is 0644. The mask can only
// be read by setting it, so it is set to 0 and put back at once. It belongs to the whole process,
// so call this only when no other thread is creating files.
mode_t ordinaryMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

TEST(AtomicFile, CommitRenamesTheTemporaryFileOverTheTarget) {
    testing_support::ScratchDirectory dir;
    const std::string target = dir.writeText("film.mp4", "an older capture");
    AtomicFile file;
    FileError error;
    ASSERT_TRUE(file.create(target, &error)) << error.message();
    const fs::path temporary = file.temporaryPath();
    EXPECT_EQ(temporary.parent_path(), dir.path()) << "beside the target, so the rename stays on one disk";
    // rfind with position 0 tests for a prefix. The name is a dot, the target's name and another
    // dot; what follows is left open.
    EXPECT_EQ(temporary.filename().string().rfind(".film.mp4.", 0), 0u) << temporary;
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(contents(target), "an older capture") << "the target is untouched until the commit";
    ASSERT_TRUE(file.commit(&error)) << error.message();
    EXPECT_FALSE(fs::exists(temporary));
    // Nothing was written before the commit, so the result is an empty file; any other size would
    // mean that older bytes survived.
    EXPECT_EQ(fs::file_size(target), 0u) << "the new file replaced the old one";
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, ordinaryMode()) << "an ordinary file, not a private temporary one";
}

TEST(AtomicFile, BytesWrittenByAnotherWriterThroughThePathAreKept) {
    testing_support::ScratchDirectory dir;
    AtomicFile file;
    FileError error;
    ASSERT_TRUE(file.create(dir.file("film.mp4"), &error)) << error.message();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it,
    // so the bytes are in the file before commit runs.
    std::ofstream(file.temporaryPath(), std::ios::binary | std::ios::trunc) << "frames from ffmpeg";
    ASSERT_TRUE(file.commit(&error)) << error.message();
    EXPECT_EQ(contents(dir.file("film.mp4")), "frames from ffmpeg");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, AnUncommittedFileLeavesNothingBehind) {
    testing_support::ScratchDirectory dir;
    {
        AtomicFile file;
        FileError error;
        ASSERT_TRUE(file.create(dir.file("film.mp4"), &error)) << error.message();
        ASSERT_TRUE(file.write(std::vector<std::uint8_t>(1000, 7), &error)) << error.message();
        // Shows that the temporary file really exists, so the count of 0 after the scope proves
        // that the destructor removed it.
        EXPECT_EQ(entries(dir.path()), 1u);
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(AtomicFile, TargetsThatCannotBeWrittenSayWhy) {
    testing_support::ScratchDirectory dir;
    // This folder is the single entry counted at the end; a second one would be a temporary file
    // left by a refused target.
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
        AtomicFile file;
        FileError error;
        EXPECT_FALSE(file.create(c.target, &error)) << c.target;
        EXPECT_NE(error.why.find(c.says), std::string::npos) << error.why;
        // The path is reported exactly as it was passed, including the trailing slash and the
        // empty name.
        EXPECT_EQ(error.path, c.target);
    }
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(WriteFileAtomically, ReplacesTheTargetWhileAReaderKeepsTheOldOne) {
    testing_support::ScratchDirectory dir;
    const std::string target = dir.writeText("report.txt", "old");
    std::ifstream reader(target, std::ios::binary);  // opened before the write: it must go on seeing "old"
    std::string error;
    ASSERT_TRUE(toolkit::writeTextAtomically(target, "new and longer", &error)) << error;
    EXPECT_EQ(contents(target), "new and longer");
    // The first read from this stream comes after the write. On POSIX systems an open file keeps
    // its data after a rename replaces its name, so the old text is still there.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "old")
        << "the old file was replaced by a rename, not rewritten in place";
    EXPECT_EQ(entries(dir.path()), 1u);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, ordinaryMode());
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldTargetAndNoTemporaryFile) {
    testing_support::ScratchDirectory dir;
    const std::string target = dir.writeText("picture.png", "the older picture");
    // A file size limit makes the write itself fail (with EFBIG instead of the signal) after the temporary
    // file was made: the one failure that has nothing to do with the folder.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
    // limit, but could not restore a lowered hard limit. The 100000 bytes below go well past 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    toolkit::FileError error;
    // The result is stored instead of checked here, so that the limit and the signal handler,
    // which affect the whole process, are restored before any check runs.
    const bool written = toolkit::writeFileAtomically(target, std::vector<std::uint8_t>(100000, 1), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error.path, target);
    EXPECT_EQ(error.why.rfind("cannot write it: ", 0), 0u) << error.why;
    EXPECT_NE(error.message().find(target), std::string::npos) << error.message();
    EXPECT_EQ(contents(target), "the older picture");
    EXPECT_EQ(entries(dir.path()), 1u) << "no temporary file left";
}

TEST(WriteFileAtomically, AMissingFolderIsNamedAndNothingIsMade) {
    testing_support::ScratchDirectory dir;
    std::string error;
    EXPECT_FALSE(toolkit::writeTextAtomically(dir.file("no/such/folder/p.txt"), "x", &error));
    // The string form of the error starts with the full target path and a colon, although the
    // reason names the folder.
    EXPECT_EQ(error.rfind(dir.file("no/such/folder/p.txt") + ": cannot write in the folder", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(WriteFileAtomically, ManyWritersInOneFolderEachGetTheirOwnFile) {
    testing_support::ScratchDirectory dir;
    std::vector<std::thread> writers;
    // t is captured by value because the loop changes it while the threads run. The folder is
    // captured by reference, which holds because every thread is joined before the test ends.
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                std::string error;
                // Each file holds its own path as its text, so contents that landed under another
                // writer's name show up in the last loop.
                const std::string name = dir.file(std::to_string(t) + "-" + std::to_string(i) + ".txt");
                EXPECT_TRUE(toolkit::writeTextAtomically(name, name, &error)) << error;
            }
        });
    for (std::thread& w : writers) w.join();
    // 8 threads with 20 files each make 160; one more entry would be a temporary file left behind.
    EXPECT_EQ(entries(dir.path()), 160u);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(contents(entry.path().string()), entry.path().string());
}

}  // namespace
