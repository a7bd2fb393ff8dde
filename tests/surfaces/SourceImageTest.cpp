/*
 * Drives SourceImage and its levels against a recording device that logs its calls as text, so the
 * tests can compare exact creation and release sequences. The fixture supplies a display with a
 * device and a reporter; each image is built on that device, and the tests then read back level
 * sizes, handles, logged calls and reports. Failures are staged with failCall before the image is
 * constructed, because construction is when the device objects are made. One separate test covers
 * Bitmap, the pixel store behind each level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/RecordingDevice.h"
#include "platform/QuitRequest.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Bitmap.h"
#include "surfaces/SourceImage.h"

namespace {

using surfaces::Bitmap;
using surfaces::LevelStorage;
using surfaces::SourceImage;
using Calls = std::vector<std::string>;

// Passed to countAsserts by the two tests that ask for a level out of range. The newline between
// the method name and the message is part of the text.
const char* const kOutOfBounds = "SourceImage::getLevel\nOut of bounds.";

TEST(Bitmap, ResizeReplacesThePixelsWithOpaqueBlack) {
    Bitmap bitmap;
    EXPECT_EQ(bitmap.pixels(), nullptr);
    bitmap.resize(2, 3);
    ASSERT_NE(bitmap.pixels(), nullptr);
    EXPECT_EQ(bitmap.width(), 2u);
    EXPECT_EQ(bitmap.height(), 3u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bitmap.pixels()[i].value, 0xFF000000u);
    // Going from 6 to 16 pixels makes the second check cover pixels that the first size did not
    // have.
    bitmap.resize(4, 4);
    EXPECT_EQ(bitmap.width(), 4u);
    EXPECT_EQ(bitmap.height(), 4u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bitmap.pixels()[i].value, 0xFF000000u);
}

struct SourceImageTest : ::testing::Test {
    testing_support::RecordingDisplay display;
    // A reference into display, so display must stay declared above it. The images are locals of
    // the test bodies and are gone before the fixture and its device are.
    gfx::RecordingDevice& device = display.device();
};

TEST_F(SourceImageTest, FourLevelsHalveFromTheBaseSize) {
    SourceImage image(device, 4);
    ASSERT_EQ(image.levelCount(), 4u);
    EXPECT_EQ(image.baseWidth(), 512u);
    EXPECT_EQ(image.baseHeight(), 256u);
    const std::uint32_t widths[4] = {512, 256, 128, 64};
    const std::uint32_t heights[4] = {256, 128, 64, 32};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const surfaces::SourceImageLevel* level = image.getLevel(i);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->width(), widths[i]);
        EXPECT_EQ(level->height(), heights[i]);
        EXPECT_EQ(level->bitmap().width(), widths[i]);
        EXPECT_EQ(level->bitmap().height(), heights[i]);
        EXPECT_NE(level->bitmap().pixels(), nullptr);
        // Level i is the base size divided by 2 to the power i in both directions: for i = 3, 512
        // / 64 and 256 / 32 both give 8, which is 1 << 3.
        EXPECT_EQ(image.baseWidth() / level->bitmap().width(), 1u << i);
        EXPECT_EQ(image.baseHeight() / level->bitmap().height(), 1u << i);
        EXPECT_EQ(level->image(), &image);
        // Nothing reads level pixels on the device: by default no device memory is spent on them.
        EXPECT_EQ(level->texture(), gfx::TextureId::None);
        EXPECT_EQ(level->surface(), gfx::SurfaceId::None);
    }
    // The whole log is compared, so a single device call made for a level in the default storage
    // would fail here. The one expected call makes the image's own base surface.
    EXPECT_EQ(device.callStrings(), (Calls{"createOffscreenPlainSurface(512, 256, 21)"}));
    EXPECT_NE(image.surface(), gfx::SurfaceId::None);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(SourceImageTest, DeviceSurfacesAreMadeLevelByLevelSurfaceFirst) {
    SourceImage image(device, 4, LevelStorage::DeviceSurfaces);
    // The first two entries are equal but belong to different owners: the base surface of the
    // image, then the surface of level 0, which has the same size. After that each level adds a
    // surface and a texture.
    const Calls expected = {"createOffscreenPlainSurface(512, 256, 21)",
                            "createOffscreenPlainSurface(512, 256, 21)",
                            "createTexture(512, 256, 1, 21)",
                            "createOffscreenPlainSurface(256, 128, 21)",
                            "createTexture(256, 128, 1, 21)",
                            "createOffscreenPlainSurface(128, 64, 21)",
                            "createTexture(128, 64, 1, 21)",
                            "createOffscreenPlainSurface(64, 32, 21)",
                            "createTexture(64, 32, 1, 21)"};
    EXPECT_EQ(device.callStrings(), expected);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_NE(image.getLevel(i)->texture(), gfx::TextureId::None);
        EXPECT_NE(image.getLevel(i)->surface(), gfx::SurfaceId::None);
    }
}

TEST_F(SourceImageTest, LastLevelIsSilentOnePastItReportsAndGivesTheLast) {
    SourceImage image(device, 4);
    EXPECT_EQ(image.getLevel(3)->width(), 64u);
    EXPECT_EQ(display.reporter().count(), 0u);
    EXPECT_EQ(image.getLevel(4), image.getLevel(3));
    // The largest 32-bit index: a bounds check that added one to it would wrap round to 0 and take
    // it as valid.
    EXPECT_EQ(image.getLevel(0xFFFFFFFFu), image.getLevel(3));
    // Only the two calls past the end report. The getLevel(3) calls they are compared with add
    // nothing.
    EXPECT_EQ(display.reporter().countAsserts(kOutOfBounds), 2u);
    ASSERT_EQ(display.reporter().count(), 2u);
    // The match stops before the line number, so edits that move code inside SourceImage.cpp do
    // not break the test.
    EXPECT_NE(display.reporter().reports()[0].text.find("File : surfaces/SourceImage.cpp\nLine : "), std::string::npos);
}

TEST_F(SourceImageTest, NoLevelsReportsAndGivesNull) {
    SourceImage image(device, 0);
    EXPECT_EQ(image.levelCount(), 0u);
    EXPECT_EQ(image.getLevel(0), nullptr);
    // The same lookup through a const image must report as well, which is why two asserts are
    // counted below.
    const SourceImage& constImage = image;
    EXPECT_EQ(constImage.getLevel(1), nullptr);
    EXPECT_EQ(display.reporter().countAsserts(kOutOfBounds), 2u);
}

TEST_F(SourceImageTest, LevelThatCannotBeMadeShowsTheBoxPostsAnErrorQuitAndGoesOn) {
    device.failCall("createOffscreenPlainSurface", 2);  // the first level's surface (the base one comes first)
    // Textures count from the first level because the base has a surface but no texture: call 3 is
    // level 2 here, while surface call 2 is level 0.
    device.failCall("createTexture", 3);                // the third level's texture
    SourceImage image(device, 4, LevelStorage::DeviceSurfaces);
    ASSERT_EQ(image.levelCount(), 4u);
    EXPECT_EQ(image.getLevel(0)->surface(), gfx::SurfaceId::None);
    // A failed surface does not stop the texture of the same level from being made.
    EXPECT_NE(image.getLevel(0)->texture(), gfx::TextureId::None);
    EXPECT_EQ(image.getLevel(2)->texture(), gfx::TextureId::None);
    EXPECT_EQ(image.getLevel(2)->width(), 128u);  // the size stays right
    // One report for each failed call, with the same caption and text whether a surface or a
    // texture was refused.
    ASSERT_EQ(display.reporter().count(), 2u);
    for (const testing_support::Report& r : display.reporter().reports()) {
        EXPECT_EQ(r.caption, "SourceImage::SourceImageLevel");
        EXPECT_EQ(r.text, "Could not create render target.");
    }
    EXPECT_TRUE(platform::quitPosted());
    EXPECT_EQ(platform::quitExitCode(), platform::ExitError);
}

TEST_F(SourceImageTest, BaseSurfaceFailureIsSilent) {
    device.failCall("createOffscreenPlainSurface");
    SourceImage image(device, 1);
    EXPECT_EQ(image.surface(), gfx::SurfaceId::None);
    EXPECT_EQ(display.reporter().count(), 0u);
    EXPECT_FALSE(platform::quitPosted());
}

TEST_F(SourceImageTest, DestructionGivesBackLevelsLastToFirstThenTheBase) {
    // Held by pointer so that reset() can destroy the image at a chosen moment, with the device
    // still there to be read.
    auto image = std::make_unique<SourceImage>(device, 3, LevelStorage::DeviceSurfaces);
    auto id = [&](std::uint32_t level, bool texture) {
        const surfaces::SourceImageLevel* l = image->getLevel(level);
        return texture ? std::to_string(static_cast<std::uint32_t>(l->texture()))
                       : std::to_string(static_cast<std::uint32_t>(l->surface()));
    };
    // The handles must be collected while the image is alive, since the lambda goes through it for
    // every id.
    Calls expected;
    // The counter is signed so that the loop can end at -1; an unsigned one would always be >= 0.
    for (int level = 2; level >= 0; --level) {
        expected.push_back("releaseSurface(" + id(level, false) + ")");
        expected.push_back("releaseTexture(" + id(level, true) + ")");
    }
    expected.push_back("releaseSurface(" + std::to_string(static_cast<std::uint32_t>(image->surface())) + ")");
    // Drops the creation calls, leaving only the releases to compare.
    device.clearCalls();
    image.reset();
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(device.liveObjects(), 0u);
}

}  // namespace
