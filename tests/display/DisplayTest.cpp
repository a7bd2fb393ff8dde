/*
 * Checks display setup against a recording driver, the text of assertion reports, and the calls
 * that make up a frame. DisplaySetup attaches a driver whose results a test can change before it
 * calls initDisplay itself; Frames works on a display that is ready for drawing. Device calls are
 * compared as strings or names, and messages are read from a recording reporter. The display is
 * reached through static functions, so its state outlives a test unless it is released, as
 * DisplaySetup does after each one.
 */
#include <gtest/gtest.h>

#include "display/Assertion.h"
#include "display/Display.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingDisplay.h"
#include "support/RecordingReporter.h"

namespace {

using testing_support::RecordingReporter;

const gfx::DisplayMode kMode{1024, 768, 0, gfx::Format::A8R8G8B8};

struct DisplaySetup : ::testing::Test {
    RecordingReporter reporter;
    // Not owned: attachDriver takes the driver over, and this pointer is valid only while the
    // display keeps it.
    gfx::RecordingDriver* driver = nullptr;

    void SetUp() override {
        auto d = std::make_unique<gfx::RecordingDriver>();
        // Must be read before the move below, which leaves `d` null.
        driver = d.get();
        display::Display::attachDriver(std::move(d));
    }
    void TearDown() override { display::releaseDisplay(); }
};

TEST_F(DisplaySetup, BaseStateIsSetInOrder) {
    ASSERT_EQ(display::initDisplay(kMode), gfx::Ok);
    // The list is exact: states 137 and 22 are set twice with the same values, and both repeats
    // are expected.
    const std::vector<std::string> expected = {
        "setRenderState(137, 0)", "setRenderState(7, 1)",   "setRenderState(22, 1)",
        "setRenderState(14, 1)",  "setRenderState(29, 0)",  "setTextureStageState(0, 2, 2)",
        "setTextureStageState(0, 3, 0)", "setTextureStageState(0, 1, 4)", "setSamplerState(0, 6, 2)",
        "setSamplerState(0, 5, 2)", "setSamplerState(1, 6, 2)", "setSamplerState(1, 5, 2)",
        "setRenderState(19, 2)",  "setRenderState(20, 2)",  "setRenderState(137, 0)",
        "setRenderState(22, 1)",  "setRenderState(9, 2)",   "setRenderState(142, 0)",
        "setRenderState(174, 0)", "setTransform(256)",      "setTransform(2)",
        "setTransform(3)"};
    EXPECT_EQ(driver->lastDevice->callStrings(), expected);
    EXPECT_EQ(display::Display::screenWidth(), 1024u);
    EXPECT_EQ(driver->lastParameters.presentationInterval, 1u);
    EXPECT_EQ(driver->lastParameters.backBufferWidth, 1024u);
    EXPECT_EQ(reporter.count(), 0u);
}

TEST_F(DisplaySetup, HardwareRefusedRetriesSilentlyWithSoftware) {
    driver->hardwareResult = gfx::Fail;
    ASSERT_EQ(display::initDisplay(kMode), gfx::Ok);
    // The refused hardware attempt is recorded too, so the software one is the second entry.
    ASSERT_EQ(driver->creations.size(), 2u);
    EXPECT_EQ(driver->creations[1], gfx::VertexProcessing::Software);
    EXPECT_TRUE(display::Display::hasDevice());
    EXPECT_EQ(reporter.count(), 0u);
}

TEST_F(DisplaySetup, BothCreationsFailingReportsAndLeavesNoDevice) {
    driver->hardwareResult = driver->softwareResult = gfx::Fail;
    display::initDisplay(kMode);
    EXPECT_FALSE(display::Display::hasDevice());
    // Stops the test here if nothing was reported, since the lines below read the first and last
    // entries.
    ASSERT_GE(reporter.count(), 1u);
    EXPECT_EQ(reporter.reports()[0].caption, "Assert");
    // With position 0, rfind can match only at the start, so this is a prefix check. The line
    // number is left open, so edits to Display.cpp don't break it.
    EXPECT_EQ(reporter.reports()[0].text.rfind("\n\nFile : display/Display.cpp\nLine : ", 0), 0u);
    // The guard of getDevice follows.
    EXPECT_EQ(reporter.reports().back().caption, "Display");
    EXPECT_EQ(reporter.reports().back().text, "Direct3D device not initialized.");
}

// The mode is queried before a device is created: after the failure no creation has been tried,
// and the caller gets the driver's own code.
TEST_F(DisplaySetup, DisplayModeQueryFailureReturnsItsCodeSilently) {
    driver->displayModeResult = gfx::NotFound;
    EXPECT_EQ(display::initDisplay(kMode), gfx::NotFound);
    EXPECT_TRUE(driver->creations.empty());
    EXPECT_EQ(reporter.count(), 0u);
}

TEST(Assertion, TextFormat) {
    EXPECT_EQ(display::formatAssertion("", "display/Display.cpp", 177), "\n\nFile : display/Display.cpp\nLine : 177");
    EXPECT_EQ(display::formatAssertion("SourceImage::getLevel\nOut of bounds.", "surfaces/SourceImage.cpp", 9),
              "SourceImage::getLevel\nOut of bounds.\n\nFile : surfaces/SourceImage.cpp\nLine : 9");
    // The message alone is longer than the limit, which holds for the whole text: 511 characters.
    EXPECT_EQ(display::formatAssertion(std::string(600, 'x').c_str(), "f", 1).size(), 511u);
}

TEST(Assertion, MacroNamesOurOwnSourceRelativeToSrc) {
    // The macro must expand to a string literal, as it is joined to the path at compile time. A
    // path outside that root comes back unchanged.
    EXPECT_STREQ(display::sourceUnit(TESSARY_SOURCE_ROOT "strokes/Stroke.cpp"), "strokes/Stroke.cpp");
    EXPECT_STREQ(display::sourceUnit("/elsewhere/x.cpp"), "/elsewhere/x.cpp");
}

struct Frames : ::testing::Test {
    testing_support::RecordingDisplay display;
};

TEST_F(Frames, FrameBeginsOnBackBufferAndPresents) {
    display::beginFrame();
    display::endFrame();
    // Names alone are compared, as the order is the point: the back buffer is released once it is
    // the target, before the clear.
    const std::vector<std::string> names = [&] {
        std::vector<std::string> n;
        for (const auto& c : display.device().calls()) n.push_back(c.name);
        return n;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"getBackBuffer", "setRenderTarget", "releaseSurface", "clear",
                                               "beginScene", "endScene", "present"}));
    EXPECT_EQ(display.device().callStrings("clear")[0], "clear(7, 0, 1, 0)");
}

TEST_F(Frames, FailedClearPresentsNothingAndNextFrameIsNormal) {
    display.device().failCall("clear");
    display.device().failCall("endScene");  // no scene open: the device refuses to end it
    display::beginFrame();
    display::endFrame();
    EXPECT_EQ(display.device().count("beginScene"), 0u);
    EXPECT_EQ(display.device().count("present"), 0u);
    // The clear failure was used up by the first frame. The counts run over both frames, so the
    // single present belongs to this one.
    display::beginFrame();
    display::endFrame();
    EXPECT_EQ(display.device().count("present"), 1u);
    EXPECT_EQ(display.reporter().count(), 0u);
}

// Two reports mean that the target is still set after the back buffer could not be fetched.
TEST_F(Frames, BackBufferAndTargetFailuresAreReported) {
    display.device().failCall("getBackBuffer");
    display.device().failCall("setRenderTarget");
    display::beginFrame();
    EXPECT_EQ(display.reporter().countAsserts(""), 2u);
}

TEST(DeviceGuard, MissingDeviceShowsGuardAndReturnsNull) {
    RecordingReporter reporter;
    // Drops any device an earlier test may have left, so the result doesn't depend on test order.
    display::releaseDisplay();
    // getDevice both reports and returns null, so callers have to check the result. This report
    // comes first in the list; the frame calls may add more.
    EXPECT_EQ(display::Display::getDevice(), nullptr);
    display::beginFrame();  // must cope with no device
    display::endFrame();
    ASSERT_GE(reporter.count(), 1u);
    EXPECT_EQ(reporter.reports()[0].caption, "Display");
    EXPECT_EQ(reporter.reports()[0].text, "Direct3D device not initialized.");
}

}  // namespace
