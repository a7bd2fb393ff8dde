// The asset builder's freshness: a recipe is skipped only while its inputs are unchanged and every file it made
// is still there as it made it. A file damaged, cut or emptied since must be made again, not trusted because
// its stamp is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "AssetBuilder.h"
#include "support/CaseNames.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = "the brush, eight bytes and then some more of them";
const std::string kPreview = "a preview";

// Builds a production of one recipe making Data/brush.tga and previews/brush.png; returns how often it ran.
int build(const fs::path& out, int* runs) {
    assets::BuildOptions options;
    options.outDir = out.string();
    options.quiet = true;
    assets::AssetBuilder builder(options);
    builder.add({"brush", assets::Stage::Textures, {"Data/brush.tga", "previews/brush.png"},
                 [](assets::ContentHash* hash) { hash->add(std::string_view("brush inputs")); },
                 [runs](assets::RecipeResult* result, std::string*) {
                     ++*runs;
                     result->products.push_back({"Data/brush.tga", {kData.begin(), kData.end()}});
                     result->products.push_back({"previews/brush.png", {kPreview.begin(), kPreview.end()}});
                     result->notes.push_back("brush: made");
                     return true;
                 }});
    EXPECT_TRUE(builder.run());
    return builder.built();
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& out)> apply;
    bool rebuilt;
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class Freshness : public ::testing::TestWithParam<Damage> {};

TEST_P(Freshness, AFileNoLongerAsMadeIsMadeAgain) {
    testing_support::ScratchDirectory dir;
    int runs = 0;
    ASSERT_EQ(build(dir.path(), &runs), 1);
    GetParam().apply(dir.path());
    build(dir.path(), &runs);
    EXPECT_EQ(runs, GetParam().rebuilt ? 2 : 1);
    EXPECT_EQ(contents(dir.path() / "Data/brush.tga"), kData);
    EXPECT_EQ(contents(dir.path() / "previews/brush.png"), kPreview);
    // An up-to-date recipe's notes still reach the report.
    EXPECT_NE(contents(dir.path() / "report.txt").find("brush: made"), std::string::npos);
}

void writeFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

INSTANTIATE_TEST_SUITE_P(
    Table, Freshness,
    ::testing::Values(
        Damage{"Untouched", [](const fs::path&) {}, false},
        Damage{"Emptied", [](const fs::path& out) { writeFile(out / "Data/brush.tga", ""); }, true},
        Damage{"Cut", [](const fs::path& out) { fs::resize_file(out / "Data/brush.tga", 8); }, true},
        Damage{"OneByteChanged",
               [](const fs::path& out) {
                   std::string bytes = kData;
                   bytes[20] ^= 0x20;
                   writeFile(out / "Data/brush.tga", bytes);
               },
               true},
        Damage{"PreviewDeleted", [](const fs::path& out) { fs::remove(out / "previews/brush.png"); }, true},
        // A stamp of the earlier format, which recorded no files: nothing it says can be checked.
        Damage{"StampOfTheEarlierFormat",
               [](const fs::path& out) {
                   const fs::path stamp = out / ".stamps/brush.stamp";
                   const std::string text = contents(stamp);
                   writeFile(stamp, text.substr(0, text.find('\n') + 1) + "brush: made\n");
               },
               true}),
    testing_support::CaseName());

}  // namespace
