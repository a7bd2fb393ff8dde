#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DemoTestSupport.h"
#include "platform/QuitRequest.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// A production folder that is the fixture's less one file (the others linked in).
class FixtureWithout {
public:
    explicit FixtureWithout(const std::string& missing) {
        fs::create_directories(dir_.path() / "Data");
        for (const auto& entry : fs::directory_iterator(demo_testing::fixtureDir() + "/Data"))
            if (entry.path().filename() != missing)
                fs::create_symlink(entry.path(), dir_.path() / "Data" / entry.path().filename());
    }
    const fs::path& path() const { return dir_.path(); }

private:
    testing_support::ScratchDirectory dir_;
};

struct Built {
    std::vector<std::string> asserts;
    bool quit = false;
};

// Builds the demo state in `dir` with texture load number `failTexture` (1-4; 0: none) refused by the device.
Built build(const fs::path& dir, int failTexture = 0) {
    testing_support::WorkingDirectory cwd(dir);
    testing_support::RecordingDisplay display;
    if (failTexture) display.device().failCall("createTextureFromFile", failTexture);
    Built built;
    {
        demo_testing::OfflineDemo offline;
        built = {display.reporter().assertMessages(), platform::quitPosted()};
    }
    return built;
}

TEST(AssetLoad, EachMissingTextureIsReportedByNameAndTheRunGoesOn) {
    const struct {
        int failing;
        std::vector<std::string> reports;
    } cases[] = {
        {1, {"Could not load Data//canvas.jpg: missing or not a readable picture."}},
        {2, {"Could not load Data//brushA1.tga: missing or not a readable picture."}},
        {3, {"Could not load Data//brushA2_small.tga: missing or not a readable picture."}},
        {4, {"Could not load Data//brush1.jpg: missing or not a readable picture.", "Could not load texture."}},
    };
    for (const auto& c : cases) {
        const Built built = build(demo_testing::fixtureDir(), c.failing);
        EXPECT_EQ(built.asserts, c.reports) << "texture " << c.failing;
        EXPECT_FALSE(built.quit);
    }
}

TEST(AssetLoad, MissingSoundIsReportedOnceByName) {
    FixtureWithout fixture("nature_1.mp3");
    const Built built = build(fixture.path());
    ASSERT_EQ(built.asserts.size(), 1u);
    EXPECT_NE(built.asserts[0].find("Data//nature_1.mp3"), std::string::npos) << built.asserts[0];
    EXPECT_FALSE(built.quit);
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
