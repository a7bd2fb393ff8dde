// Files written whole or not at all: the temporary file beside the target, the rename over an older target,
// and every failure leaving the folder as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <cstring>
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

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    EXPECT_EQ(temporary.filename().string().rfind(".film.mp4.", 0), 0u) << temporary;
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ(contents(target), "an older capture") << "the target is untouched until the commit";
    ASSERT_TRUE(file.commit(&error)) << error.message();
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(fs::file_size(target), 0u) << "the new file replaced the old one";
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, ordinaryMode()) << "an ordinary file, not a private temporary one";
}

TEST(AtomicFile, BytesWrittenByAnotherWriterThroughThePathAreKept) {
    testing_support::ScratchDirectory dir;
    AtomicFile file;
    FileError error;
    ASSERT_TRUE(file.create(dir.file("film.mp4"), &error)) << error.message();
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
        EXPECT_EQ(entries(dir.path()), 1u);
    }
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(AtomicFile, TargetsThatCannotBeWrittenSayWhy) {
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
        AtomicFile file;
        FileError error;
        EXPECT_FALSE(file.create(c.target, &error)) << c.target;
        EXPECT_NE(error.why.find(c.says), std::string::npos) << error.why;
        EXPECT_EQ(error.path, c.target);
    }
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A link is written through: the file it leads to is replaced, the link stays, and the temporary file goes beside
// the file that is replaced (a rename cannot cross into another folder's file system).
TEST(AtomicFile, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name -> where it leads (@: the scratch folder)
        std::string target;                                      // the link the writer is given
        std::string replaced;                                    // the file that gets the bytes
    } cases[] = {
        {"relative link", {{"film.mp4", "real/film.mp4"}}, "film.mp4", "real/film.mp4"},
        {"absolute link", {{"film.mp4", "@/real/film.mp4"}}, "film.mp4", "real/film.mp4"},
        {"link to a link", {{"film.mp4", "step.mp4"}, {"step.mp4", "real/film.mp4"}}, "film.mp4", "real/film.mp4"},
        {"relative to the link's folder", {{"real/link.mp4", "film.mp4"}}, "real/link.mp4", "real/film.mp4"},
        {"link to a file not there yet", {{"film.mp4", "real/new.mp4"}}, "film.mp4", "real/new.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDirectory dir;
        dir.writeText("real/film.mp4", "an older capture");
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to[0] == '@' ? dir.path().string() + to.substr(1) : to, dir.file(link));
        AtomicFile file;
        FileError error;
        ASSERT_TRUE(file.create(dir.file(c.target), &error)) << error.message();
        EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), fs::path(dir.file(c.replaced)).parent_path());
        ASSERT_TRUE(file.write(std::vector<std::uint8_t>{'n', 'e', 'w'}, &error)) << error.message();
        ASSERT_TRUE(file.commit(&error)) << error.message();
        EXPECT_EQ(contents(dir.file(c.replaced)), "new");
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
        EXPECT_EQ(contents(dir.file(c.target)), "new") << "read through the link";
    }
}

// What must never be replaced: a named pipe, a socket, a device (as root, '/dev/null' would otherwise be renamed
// over), or any of them behind a link. Each is refused before anything is made, with what it is, and stays.
TEST(AtomicFile, SpecialFilesAreRefusedAndLeftAsTheyAre) {
    const struct {
        const char* name;
        std::function<bool(const std::string& path)> make;  // false: cannot be made here (not root), skipped
        const char* says;
    } specials[] = {
        {"named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, "a named pipe (FIFO)"},
        {"socket",
         [](const std::string& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (fd < 0 || p.size() >= sizeof address.sun_path) return false;
             std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
             const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             return bound;
         },
         "a socket"},
        // A node like /dev/null (character device 1, 3), made in the scratch folder: a mistake here replaces
        // only that node. Making device nodes needs root; elsewhere this case is left out.
        {"character device",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "a character device"},
    };
    int tried = 0;
    for (const auto& special : specials) {
        for (const bool behindALink : {false, true}) {
            SCOPED_TRACE(std::string(special.name) + (behindALink ? " behind a link" : ""));
            testing_support::ScratchDirectory dir;
            const std::string node = dir.file("node");
            if (!special.make(node)) continue;
            ++tried;
            struct stat before {};
            ASSERT_EQ(lstat(node.c_str(), &before), 0);
            std::string target = node;
            if (behindALink) {
                target = dir.file("film.mp4");
                fs::create_symlink("node", target);
            }
            AtomicFile file;
            FileError error;
            EXPECT_FALSE(file.create(target, &error));
            EXPECT_EQ(error.path, target);
            EXPECT_NE(error.why.find(special.says), std::string::npos) << error.why;
            EXPECT_NE(error.why.find("not a regular file: refused"), std::string::npos) << error.why;
            if (behindALink) {
                EXPECT_EQ(error.why.rfind("it leads to '" + node + "', ", 0), 0u) << error.why;
            }
            struct stat after {};
            ASSERT_EQ(lstat(node.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(entries(dir.path()), behindALink ? 2u : 1u) << "no temporary file";
        }
    }
    EXPECT_GE(tried, 4) << "the named pipe and the socket, at least";

    testing_support::ScratchDirectory dir;
    fs::create_symlink("b", dir.file("a"));
    fs::create_symlink("a", dir.file("b"));
    AtomicFile file;
    FileError error;
    EXPECT_FALSE(file.create(dir.file("a"), &error));
    EXPECT_NE(error.why.find("round in circles"), std::string::npos) << error.why;
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, ATargetThatBecomesANamedPipeBeforeTheCommitIsNotReplaced) {
    testing_support::ScratchDirectory dir;
    const std::string target = dir.writeText("film.mp4", "an older capture");
    AtomicFile file;
    FileError error;
    ASSERT_TRUE(file.create(target, &error)) << error.message();
    ASSERT_EQ(unlink(target.c_str()), 0);
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    EXPECT_FALSE(file.commit(&error));
    EXPECT_NE(error.why.find("a named pipe (FIFO) now, not a regular file"), std::string::npos) << error.why;
    EXPECT_TRUE(fs::is_fifo(target));
    EXPECT_EQ(entries(dir.path()), 1u) << "the temporary file is removed";
}

// Only leftovers of killed runs go: temporary files of the same target, unchanged for a long time, locked by
// nobody. A live writer's file (locked), a recent one, other names and anything that is not a regular file stay.
TEST(AtomicFile, LeftoversOfKilledRunsAreRemovedAndNothingElse) {
    testing_support::ScratchDirectory dir;
    const std::time_t longAgo = std::time(nullptr) - 2 * toolkit::kStaleTemporarySeconds;
    const auto age = [](const std::string& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    const struct {
        std::string name;
        bool old;
        bool removed;
    } files[] = {
        {".film.mp4.Ab12Cd.part", true, true},
        {".film.mp4.zzzzzz.part", true, true},
        {".film.mp4.Ef34Gh.part", false, false},  // recent: a run that may still be going
        {".film.mp4.Locked.part", true, false},   // locked: a live run (a stopped one, say) holds it
        {".other.mp4.Ab12Cd.part", true, false},  // another target's
        {".film.mp4.Ab12C.part", true, false},    // not the pattern: five random letters
        {".film.mp4.Ab-2Cd.part", true, false},   // not the pattern: a letter mkstemp never uses
        {"film.mp4.Ab12Cd.part", true, false},    // not hidden
        {".film.mp4.Ab12Cd.part.bak", true, false},
        {"film.mp4", true, false},
    };
    for (const auto& f : files) {
        dir.writeText(f.name, "bytes");
        if (f.old) age(dir.file(f.name), longAgo);
    }
    // Not regular files, though named as leftovers: a link (to a file that must stay) and a named pipe.
    dir.writeText("keep/precious", "someone's");
    fs::create_symlink(dir.file("keep/precious"), dir.file(".film.mp4.Link00.part"));
    age(dir.file(".film.mp4.Link00.part"), longAgo);
    ASSERT_EQ(mkfifo(dir.file(".film.mp4.Fifo00.part").c_str(), 0600), 0);
    age(dir.file(".film.mp4.Fifo00.part"), longAgo);
    const int held = open(dir.file(".film.mp4.Locked.part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string error;
    ASSERT_TRUE(toolkit::writeTextAtomically(dir.file("film.mp4"), "new", &error)) << error;
    close(held);
    for (const auto& f : files) EXPECT_EQ(fs::exists(dir.file(f.name)), !f.removed) << f.name;
    EXPECT_TRUE(fs::is_symlink(dir.file(".film.mp4.Link00.part")));
    EXPECT_EQ(contents(dir.file("keep/precious")), "someone's");
    EXPECT_TRUE(fs::is_fifo(dir.file(".film.mp4.Fifo00.part")));
    EXPECT_EQ(contents(dir.file("film.mp4")), "new");
}

TEST(WriteFileAtomically, ReplacesTheTargetWhileAReaderKeepsTheOldOne) {
    testing_support::ScratchDirectory dir;
    const std::string target = dir.writeText("report.txt", "old");
    std::ifstream reader(target, std::ios::binary);  // opened before the write: it must go on seeing "old"
    std::string error;
    ASSERT_TRUE(toolkit::writeTextAtomically(target, "new and longer", &error)) << error;
    EXPECT_EQ(contents(target), "new and longer");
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
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    toolkit::FileError error;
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
    EXPECT_EQ(error.rfind(dir.file("no/such/folder/p.txt") + ": cannot write in the folder", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(WriteFileAtomically, ManyWritersInOneFolderEachGetTheirOwnFile) {
    testing_support::ScratchDirectory dir;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                std::string error;
                const std::string name = dir.file(std::to_string(t) + "-" + std::to_string(i) + ".txt");
                EXPECT_TRUE(toolkit::writeTextAtomically(name, name, &error)) << error;
            }
        });
    for (std::thread& w : writers) w.join();
    EXPECT_EQ(entries(dir.path()), 160u);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(contents(entry.path().string()), entry.path().string());
}

}  // namespace
