#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DemoTestSupport.h"
#include "platform/QuitRequest.h"
#include "platform/ShownPath.h"
#include "support/FixtureWithout.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

using testing_support::FixtureWithout;

struct Built {
    std::vector<std::string> asserts;
    bool quit = false;
};

// Builds the demo state in `dir` with `count` texture loads from number `failTexture` on (1-4; 0: none) refused
// by the device, as a real device refuses a file it cannot read (the recording device reads no file).
Built build(const fs::path& dir, int failTexture = 0, int count = 1) {
    testing_support::WorkingDirectory cwd(dir);
    testing_support::RecordingDisplay display;
    if (failTexture) display.device().failCall("createTextureFromFile", failTexture, gfx::NotFound, count);
    Built built;
    {
        demo_testing::OfflineDemo offline;
        built = {display.reporter().assertMessages(), platform::quitPosted()};
    }
    return built;
}

TEST(AssetLoad, EachTextureTheDeviceRefusesIsReportedByNameAndTheRunGoesOn) {
    const char* refused = ": the graphics device could not make a texture of it.";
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
    fs::create_directory(fixture.data("brushA1.tga"));
    fs::create_symlink(elsewhere.writeText("text.jpg", "this is not a picture"), fixture.data("brush1.jpg"));

    platform::setDataFolderAsGiven("../prod");
    const Built built = build(fixture.path(), 1, 4);
    platform::setDataFolderAsGiven("");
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

    testing_support::WorkingDirectory cwd(fixture.path());
    testing_support::RecordingDisplay display;
    demo_testing::OfflineDemo offline;
    display.reporter().clear();
    offline.demo->playSound(demo::kClosingSound);
    EXPECT_EQ(display.reporter().assertMessages(),
              std::vector<std::string>{"cannot play \"Data/nature_1.mp3\": it did not load"});
}

TEST(AssetLoad, TheTwoBackgroundSoundsLoopAndTheCuesPlayOnce) {
    demo_testing::DirectorRig rig;
    for (int i = 0; i < demo::kSoundCount; ++i) {
        ASSERT_NE(rig.state().sounds[i], nullptr) << i;
        const bool loops = i == demo::kTitleLoopSound || i == demo::kBackgroundSound;
        EXPECT_EQ(rig.state().sounds[i]->loopCount(), loops ? -1 : 0) << i;
    }
}

TEST(AssetLoad, DestroyingADemoThatWasNeverBuiltDoesNothing) {
    platform::FrameClock clock;
    demo::DemoMain demo(clock, nullptr);
    demo.destroyDemo();
    EXPECT_EQ(demo.state(), nullptr);
}

}  // namespace
