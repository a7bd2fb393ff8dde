/*
 * Builds the demo on a recording device with an offline sound system and checks what it reports
 * when pictures, sounds or the font are missing, damaged or refused. Most tests prepare a data
 * folder, hand it to build(), which loads everything and tears it down again, and then compare the
 * collected messages word for word. The demo opens its files relative to the working directory, so
 * that directory has to be switched before the demo is constructed. Apart from the reports, the
 * tests check that a failed load does not post a quit request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DemoTestSupport.h"
#include "platform/QuitRequest.h"
#include "platform/ShownPath.h"
#include "support/FixtureWithout.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

using testing_support::FixtureWithout;

// Holds its own copies of the results, as the display and the demo they come from are gone when
// build() returns.
struct Built {
    std::vector<std::string> asserts;
    bool quit = false;
};

// Builds the demo state in `dir` with `count` texture loads from number `failTexture` on (1-4; 0: none) refused
// by the device although the file reads, as a device refuses a file it cannot make a texture of.
Built build(const fs::path& dir, int failTexture = 0, int count = 1) {
    testing_support::WorkingDirectory cwd(dir);
    testing_support::RecordingDisplay display;
    // Has to be set before the demo exists, because OfflineDemo's constructor already runs
    // createDemo and with it the loads. With `failTexture` 1 and `count` 4, loads 1 to 4 are
    // refused.
    if (failTexture) display.device().failCall("createTextureFromFile", failTexture, gfx::NotFound, count);
    Built built;
    {
        demo_testing::OfflineDemo offline(display.device());
        // Read while the demo is still alive, so nothing reported during teardown gets into the
        // result.
        built = {display.reporter().assertMessages(), platform::quitPosted()};
    }
    return built;
}

TEST(AssetLoad, EachTextureTheDeviceRefusesIsReportedByNameAndTheRunGoesOn) {
    const char* refused = ": the graphics device could not make a texture of it.";
    // The four rows follow the load order, so the number of the refused call decides which file is
    // named. Only the fourth picture brings a second, general message after its own.
    const struct {
        int failing;
        std::vector<std::string> reports;
    } cases[] = {
        {1, {std::string("Could not load \"Data/canvas.jpg\"") + refused}},
        {2, {std::string("Could not load \"Data/brushA1.tga\"") + refused}},
        {3, {std::string("Could not load \"Data/brushA2_small.tga\"") + refused}},
        {4, {std::string("Could not load \"Data/brush1.jpg\"") + refused, "Could not load texture."}},
    };
    for (const auto& c : cases) {
        const Built built = build(demo_testing::fixtureDir(), c.failing);
        EXPECT_EQ(built.asserts, c.reports) << "texture " << c.failing;
        EXPECT_FALSE(built.quit);
    }
}

TEST(AssetLoad, MissingOrDamagedPictureIsReportedWithItsPathUnderTheDataFolderAndWhy) {
    FixtureWithout fixture({"canvas.jpg", "brushA1.tga", "brushA2_small.tga", "brush1.jpg"});
    testing_support::ScratchDirectory elsewhere;
    // Two of the four removed names come back in a form that exists but is no picture: a folder
    // here, and below it a link to a text file. The other two stay missing, so the test covers
    // three different reasons.
    fs::create_directory(fixture.data("brushA1.tga"));
    fs::create_symlink(elsewhere.writeText("text.jpg", "this is not a picture"), fixture.data("brush1.jpg"));

    // This changes only the path shown in reports, as the files are still read from the fixture
    // folder. The setting outlives the build, so it is reset before ASSERT_EQ, which can leave the
    // test early.
    platform::setDataFolderAsGiven("../prod");
    const Built built = build(fixture.path(), 1, 4);
    platform::setDataFolderAsGiven("");
    // One report for each of the four pictures, plus the general one that follows brush1.jpg.
    ASSERT_EQ(built.asserts.size(), 5u);
    EXPECT_EQ(built.asserts[0], "Could not load \"../prod/Data/canvas.jpg\": No such file or directory.");
    EXPECT_EQ(built.asserts[1], "Could not load \"../prod/Data/brushA1.tga\": Is a directory.");
    EXPECT_EQ(built.asserts[2], "Could not load \"../prod/Data/brushA2_small.tga\": No such file or directory.");
    EXPECT_EQ(built.asserts[3].rfind("Could not load \"../prod/Data/brush1.jpg\": not a JPEG, TGA or PNG picture", 0),
              0u)
        << built.asserts[3];
    EXPECT_EQ(built.asserts[4], "Could not load texture.");
    EXPECT_FALSE(built.quit);
}

TEST(AssetLoad, MissingSoundIsReportedOnceByNameAndEachPlayOfItNamesTheFile) {
    FixtureWithout fixture({"nature_1.mp3"});
    const Built built = build(fixture.path());
    ASSERT_EQ(built.asserts.size(), 1u);
    EXPECT_EQ(built.asserts[0], "cannot load \"Data/nature_1.mp3\": No such file or directory");
    EXPECT_FALSE(built.quit);

    // build() has already destroyed its demo, so a second one is made here to play the sound on.
    testing_support::WorkingDirectory cwd(fixture.path());
    testing_support::RecordingDisplay display;
    demo_testing::OfflineDemo offline(display.device());
    // Drops the report made while loading, so that only the one caused by playSound is compared.
    display.reporter().clear();
    offline.demo->playSound(demo::kClosingSound);
    EXPECT_EQ(display.reporter().assertMessages(),
              std::vector<std::string>{"cannot play \"Data/nature_1.mp3\": it did not load"});
}

std::string fixtureFont() {
    std::ifstream in(demo_testing::fixtureDir() + "/Data/font.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture's font with the block of glyph `c` left out.
std::string fixtureFontWithout(char c) {
    const std::string font = fixtureFont();
    // A block runs from the line holding the glyph to a line holding a single dot. The 2 steps
    // over the line break before the glyph, and the 5 steps past "\r\n.\r\n". In
    // "\r\nz\r\nAB\r\n.\r\nq", start is 2 and end is 12, which leaves "\r\nq". The glyph must be
    // in the font with a line break before it, or the wrong part is cut.
    const std::size_t start = font.find(std::string("\r\n") + c + "\r\n") + 2;
    const std::size_t end = font.find("\r\n.\r\n", start) + 5;
    return font.substr(0, start) + font.substr(end);
}

// A font that cannot draw a character of the demo's texts would have them written blank without a word.
TEST(AssetLoad, AFontThatLacksGlyphsOfTheTextsIsReportedOnceByNameAndTheRunGoesOn) {
    const std::string prefix = "The font \"Data/font.txt\" has no glyph that draws ";
    const std::string suffix = ": the texts are written without them.";
    const std::string all = "z a l t e o r v n i m g h b d u p y s f x";  // in the order the texts use them
    std::string lineFeedsOnly = fixtureFont();
    // With every carriage return gone, the font is expected to yield none of the glyphs, just like
    // an empty file.
    for (std::size_t at; (at = lineFeedsOnly.find('\r')) != std::string::npos;) lineFeedsOnly.erase(at, 1);
    std::string noise(4096, '\0');
    std::uint32_t state = 1;
    // A fixed seed gives the same noise in every run, and the unsigned arithmetic wraps by
    // definition. The first state is 2745024, and shifting it right by 16 gives the byte 41.
    for (char& c : noise) c = static_cast<char>((state = state * 214013u + 2531011u) >> 16);
    const struct {
        const char* name;
        std::string font;
        std::string missing;  // empty: no report; "?": a report, whatever it lists
    } cases[] = {
        {"the fixture's font", fixtureFont(), ""},
        {"empty", "", all},
        {"line feeds only", lineFeedsOnly, all},
        {"without z", fixtureFontWithout('z'), "z"},
        {"without o", fixtureFontWithout('o'), "o"},
        {"noise", noise, "?"},
    };
    for (const auto& c : cases) {
        FixtureWithout fixture({"font.txt"});
        // The temporary stream closes at the end of the statement, so the font is complete before
        // build() reads it.
        std::ofstream(fixture.data("font.txt"), std::ios::binary) << c.font;
        const Built built = build(fixture.path());
        std::vector<std::string> fontReports;
        // Only font reports are compared in the damaged cases, while the intact font must bring no
        // report of any kind.
        for (const std::string& report : built.asserts)
            if (report.rfind(prefix, 0) == 0) fontReports.push_back(report);
        if (c.missing.empty()) {
            EXPECT_EQ(built.asserts, std::vector<std::string>{}) << c.name;
        } else if (c.missing == "?") {
            EXPECT_EQ(fontReports.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(fontReports, std::vector<std::string>{prefix + c.missing + suffix}) << c.name;
        }
        EXPECT_FALSE(built.quit) << c.name;
    }
}

TEST(AssetLoad, TheTwoBackgroundSoundsLoopAndTheCuesPlayOnce) {
    demo_testing::DirectorRig rig;
    for (int i = 0; i < demo::kSoundCount; ++i) {
        // Stops here on a null sound, as the next check dereferences it.
        ASSERT_NE(rig.state().sounds[i], nullptr) << i;
        const bool loops = i == demo::kTitleLoopSound || i == demo::kBackgroundSound;
        // A loop count of -1 repeats without end, and 0 plays the sound once.
        EXPECT_EQ(rig.state().sounds[i]->loopCount(), loops ? -1 : 0) << i;
    }
}

TEST(AssetLoad, DestroyingADemoThatWasNeverBuiltDoesNothing) {
    platform::FrameClock clock;
    gfx::RecordingDevice device;
    // Neither a sound system nor a createDemo call is given, so destroyDemo has to cope with
    // having no state to release.
    demo::DemoMain demo(clock, nullptr, device);
    demo.destroyDemo();
    EXPECT_EQ(demo.state(), nullptr);
}

}  // namespace
