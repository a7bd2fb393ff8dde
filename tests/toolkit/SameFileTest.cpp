// One file under many names, and files that only look alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ScratchDirectory.h"
#include "toolkit/SameFile.h"

namespace {

namespace fs = std::filesystem;

TEST(SameFile, OneFileHoweverItIsNamedAndNoOtherFile) {
    testing_support::ScratchDirectory dir;
    const std::string photo = dir.writeText("photo.png", "pixels");
    const std::string copy = dir.writeText("copy.png", "pixels");
    fs::create_symlink("photo.png", dir.file("link.png"));
    fs::create_hard_link(photo, dir.file("hard.png"));
    const struct {
        std::string other;
        bool same;
    } cases[] = {
        {photo, true},
        {dir.path().string() + "/./photo.png", true},
        {dir.file("link.png"), true},
        {dir.file("hard.png"), true},
        {copy, false},                     // the same bytes, another file
        {dir.file("missing.png"), false},  // a file yet to be made replaces nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toolkit::sameFile(photo, c.other), c.same) << c.other;
        EXPECT_EQ(toolkit::inputReplacedBy(c.other, {dir.file("other.png"), photo}), c.same ? photo : "") << c.other;
    }
    EXPECT_FALSE(toolkit::sameFile(dir.file("missing.png"), dir.file("missing.png")));
}

}  // namespace
