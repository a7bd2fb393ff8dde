/*
 * Checks how a path is shown in messages: the data folder goes in front of a relative path,
 * doubled slashes become one, and absolute or empty paths take no folder. The folder is set first
 * and kept between calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ShownPath.h"

namespace {

TEST(ShownPath, NamesTheFileUnderTheDataFolderAsTyped) {
    const struct {
        const char* folder;
        const char* path;
        const char* shown;
    } cases[] = {
        {"", "Data//font.txt", "Data/font.txt"},
        {"/tmp/prod", "Data//font.txt", "/tmp/prod/Data/font.txt"},
        {"/tmp/prod/", "Data//kir01.stroke", "/tmp/prod/Data/kir01.stroke"},
        {"../prod", "Data//canvas.jpg", "../prod/Data/canvas.jpg"},
        {".", "Data//exp.mp3", "./Data/exp.mp3"},
        {"/", "Data//exp.mp3", "/Data/exp.mp3"},
        {"/tmp/prod", "/elsewhere//font.txt", "/elsewhere/font.txt"},
        {"/tmp/prod", "", ""},
    };
    // The quoted form is what messages use; the last folder set stays for it.
    for (const auto& c : cases) {
        platform::setDataFolderAsGiven(c.folder);
        EXPECT_EQ(platform::shownPath(c.path), c.shown) << "folder '" << c.folder << "', path '" << c.path << "'";
    }
    EXPECT_EQ(platform::quotedPath("Data//font.txt"), "\"/tmp/prod/Data/font.txt\"");
    // The folder would otherwise outlive this test and appear in paths shown by later ones in the
    // same process.
    platform::setDataFolderAsGiven("");
}

}  // namespace
