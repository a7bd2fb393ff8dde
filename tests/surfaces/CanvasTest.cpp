/*
 * Checks a canvas by the calls it makes on a recording device and the reports that follow.
 * Construction makes a base surface and its levels, then a texture to paint into and a helper that
 * opens and closes passes on that texture; destruction gives them back in reverse. A texture that
 * cannot be made asks the program to quit with an error, while the other failures tested here are
 * reported as assertions and the program goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/RecordingDevice.h"
#include "platform/QuitRequest.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Canvas.h"
#include "support/CaseNames.h"

namespace {

using surfaces::Canvas;
using surfaces::LevelStorage;
using Calls = std::vector<std::string>;

std::string num(gfx::TextureId id) { return std::to_string(static_cast<std::uint32_t>(id)); }
std::string num(gfx::RenderToSurfaceId id) { return std::to_string(static_cast<std::uint32_t>(id)); }
std::string num(gfx::SurfaceId id) { return std::to_string(static_cast<std::uint32_t>(id)); }

struct CanvasTest : ::testing::Test {
    testing_support::RecordingDisplay display;
    gfx::RecordingDevice& device = display.device();

    // Lists the source file named in each assertion report, in order. 7 is the length of "File :
    // ", so for a report starting "File : surfaces/Canvas.cpp" with its line end at 26, the
    // substring takes 26 - 0 - 7 = 19 characters.
    std::vector<std::string> assertFiles() {
        std::vector<std::string> files;
        for (const testing_support::Report& r : display.reporter().reports()) {
            if (r.caption != "Assert") continue;
            const std::size_t at = r.text.find("File : ");
            files.push_back(r.text.substr(at + 7, r.text.find('\n', at) - at - 7));
        }
        return files;
    }
};

// The four levels show no calls of their own here, as the default storage makes no device objects
// for them. The level-0 surface is fetched only to read its description and is released before the
// helper is made.
TEST_F(CanvasTest, ConstructionMakesThePyramidThenTheTargetAndItsHelper) {
    Canvas canvas(4);
    // Each kind of handle is numbered in creation order: base surface 1, texture 1, its level-0 surface 2,
    // helper 1.
    const Calls expected = {"createOffscreenPlainSurface(512, 256, 21)",
                            "createTexture(512, 256, 1, 21)",
                            "getSurfaceLevel(1, 0)",
                            "getSurfaceDesc(2)",
                            "releaseSurface(2)",
                            "createRenderToSurface(512, 256, 21, 0, 80)"};
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(num(canvas.texture()), "1");
    EXPECT_EQ(num(canvas.renderToSurface()), "1");
    EXPECT_EQ(canvas.levelCount(), 4u);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(CanvasTest, WithoutLevelsTheTargetIsStillFullSize) {
    Canvas canvas(0);
    EXPECT_EQ(canvas.levelCount(), 0u);
    EXPECT_EQ(device.callStrings("createTexture"), (Calls{"createTexture(512, 256, 1, 21)"}));
}

TEST_F(CanvasTest, PaintingPassOpensOnTheTextureSurfaceAndCloses) {
    Canvas canvas(0);
    device.clearCalls();
    canvas.beginPaint();
    canvas.endPaint();
    const std::string helper = num(canvas.renderToSurface());
    // Surface 3 is new for this pass, since construction used 1 and 2. It is released as soon as
    // the pass opens, so endPaint has only the helper to close.
    const Calls expected = {"getSurfaceLevel(" + num(canvas.texture()) + ", 0)",
                            "beginRenderToSurface(" + helper + ", 3)", "releaseSurface(3)",
                            "endRenderToSurface(" + helper + ")"};
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(CanvasTest, TextureThatCannotBeMadeShowsTheBoxQuitsWithErrorAndPassesDoNothing) {
    device.failCall("createTexture");
    Canvas canvas(4);
    EXPECT_EQ(canvas.texture(), gfx::TextureId::None);
    ASSERT_EQ(display.reporter().count(), 1u);
    EXPECT_EQ(display.reporter().reports()[0].caption, "SourceImage::SourceImageLevel");
    EXPECT_EQ(display.reporter().reports()[0].text, "Could not create render target.");
    EXPECT_TRUE(platform::quitPosted());
    EXPECT_EQ(platform::quitExitCode(), platform::ExitError);
    // With no texture there is no level to ask for, yet the helper is still made. The passes must
    // therefore test the texture as well as the helper.
    EXPECT_EQ(device.count("getSurfaceLevel"), 0u);
    EXPECT_EQ(device.count("createRenderToSurface"), 1u);

    device.clearCalls();
    canvas.beginPaint();
    canvas.endPaint();
    EXPECT_TRUE(device.calls().empty());
    EXPECT_EQ(display.reporter().count(), 1u);
}

struct FailureCase {
    const char* name;
    const char* failing;      // the device call made to fail
    bool duringConstruction;  // else during one begin/end pass
    int reports;              // assertion reports that follow
    Calls passCalls;          // names of the calls of the pass, when it is the pass that fails
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// CanvasTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CanvasFailure : public CanvasTest, public ::testing::WithParamInterface<FailureCase> {};

std::vector<std::string> names(const gfx::RecordingDevice& device) {
    std::vector<std::string> out;
    for (const gfx::RecordedCall& c : device.calls()) out.push_back(c.name);
    return out;
}

TEST_P(CanvasFailure, IsReportedFromCanvasAndTheProgramGoesOn) {
    const FailureCase& c = GetParam();
    if (c.duringConstruction) device.failCall(c.failing);
    Canvas canvas(0);
    if (!c.duringConstruction) {
        device.clearCalls();
        // Armed after construction, because the constructor calls getSurfaceLevel too and would
        // use up the failure meant for the pass.
        device.failCall(c.failing);
        canvas.beginPaint();
        canvas.endPaint();
        EXPECT_EQ(names(device), c.passCalls);
    }
    EXPECT_EQ(assertFiles(), std::vector<std::string>(c.reports, "surfaces/Canvas.cpp"));
    EXPECT_FALSE(platform::quitPosted());
}

// The pass counts add up step by step: a missing surface costs three reports (surface, opening,
// closing), a refused opening two (opening, closing) and a refused closing one. A surface that was
// obtained is released even when the opening fails.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasFailure,
    ::testing::Values(
        FailureCase{"LevelSurfaceAtBuild", "getSurfaceLevel", true, 1, {}},
        FailureCase{"DescriptionAtBuild", "getSurfaceDesc", true, 1, {}},
        FailureCase{"HelperAtBuild", "createRenderToSurface", true, 1, {}},
        // No surface: the pass cannot open either, and the device is not handed a missing target. A pass that
        // never opened cannot be closed either: the devices refuse that too, and it is reported.
        FailureCase{"LevelSurfaceAtBegin", "getSurfaceLevel", false, 3, {"getSurfaceLevel", "endRenderToSurface"}},
        FailureCase{"PassCannotOpen",
                    "beginRenderToSurface",
                    false,
                    2,
                    {"getSurfaceLevel", "beginRenderToSurface", "releaseSurface", "endRenderToSurface"}},
        FailureCase{"PassCannotClose",
                    "endRenderToSurface",
                    false,
                    1,
                    {"getSurfaceLevel", "beginRenderToSurface", "releaseSurface", "endRenderToSurface"}}),
    testing_support::CaseName());

TEST_F(CanvasTest, DistinctFailuresReportDistinctLines) {
    // Each canvas uses up one failure, so report 0 belongs to a, 1 to b and 2 to c. The texts must
    // differ so that a report shows which step failed.
    device.failCall("getSurfaceLevel");
    Canvas a(0);
    device.failCall("getSurfaceDesc");
    Canvas b(0);
    device.failCall("createRenderToSurface");
    Canvas c(0);
    ASSERT_EQ(display.reporter().count(), 3u);
    const auto& r = display.reporter().reports();
    EXPECT_NE(r[0].text, r[1].text);
    EXPECT_NE(r[1].text, r[2].text);
    EXPECT_NE(r[0].text, r[2].text);
}

TEST_F(CanvasTest, WithoutHelperPassesDoNothing) {
    device.failCall("createRenderToSurface");
    Canvas canvas(0);
    // Drops the report made by the failed construction, so the zero below speaks for the passes
    // alone.
    display.reporter().clear();
    device.clearCalls();
    canvas.beginPaint();
    canvas.endPaint();
    EXPECT_TRUE(device.calls().empty());
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(CanvasTest, DestructionGivesBackHelperTextureThenLevelsLastToFirstThenBase) {
    auto canvas = std::make_unique<Canvas>(4, LevelStorage::DeviceSurfaces);
    // The handles are read while the canvas still exists, and the record is cleared after that, so
    // it holds the destructor's calls alone.
    Calls expected = {"releaseRenderToSurface(" + num(canvas->renderToSurface()) + ")",
                      "releaseTexture(" + num(canvas->texture()) + ")"};
    // The index is signed so that the loop can end by going below zero.
    for (int level = 3; level >= 0; --level) {
        expected.push_back("releaseSurface(" + num(canvas->getLevel(level)->surface()) + ")");
        expected.push_back("releaseTexture(" + num(canvas->getLevel(level)->texture()) + ")");
    }
    expected.push_back("releaseSurface(" + num(canvas->surface()) + ")");
    device.clearCalls();
    canvas.reset();
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(device.liveObjects(), 0u);
}

TEST_F(CanvasTest, DefaultStorageGivesBackHelperTextureAndBase) {
    auto canvas = std::make_unique<Canvas>(4);
    // These levels own no device objects, so nothing comes between the texture and the base
    // surface.
    const Calls expected = {"releaseRenderToSurface(" + num(canvas->renderToSurface()) + ")",
                            "releaseTexture(" + num(canvas->texture()) + ")",
                            "releaseSurface(" + num(canvas->surface()) + ")"};
    device.clearCalls();
    canvas.reset();
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(device.liveObjects(), 0u);
}

TEST(CanvasAfterTheDisplay, OutlivingTheDeviceIsSilentAndSafe) {
    // Declared first so that it outlives both display and canvas and can catch a report made by
    // the canvas's destructor.
    testing_support::RecordingReporter reporter;
    auto display = std::make_unique<testing_support::RecordingDisplay>();
    auto canvas = std::make_unique<Canvas>(4, LevelStorage::DeviceSurfaces);
    display.reset();  // as at shutdown: the device goes before the demo state
    canvas.reset();
    EXPECT_EQ(reporter.count(), 0u);
}

}  // namespace
