/*
 * Pins down the exact device calls of the render presets. Blend states and textures go through a
 * BlendState that remembers what it last sent and skips repeats, so what a preset costs depends on
 * what ran before it; transforms, samplers and the clear go straight to the device. Paper and
 * canvases are drawn with the brush's own quad, recoloured white first. Most tests put the state
 * where they want it, clear the record and then compare what one step sends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/BlendState.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingDisplay.h"
#include "surfaces/RenderPresets.h"
#include "support/CaseNames.h"

namespace {

using surfaces::RenderPresets;
using Calls = std::vector<std::string>;

bool isIdentity(const gfx::Matrix& m) {
    const gfx::Matrix id = gfx::identityMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != id.m[r][c]) return false;
    return true;
}

std::string num(gfx::TextureId id) { return std::to_string(static_cast<std::uint32_t>(id)); }

// The full set of states that useDefaultState sends, even for values the device already has.
const Calls kApplyAll = {
    "setRenderState(27, 0)",         "setRenderState(19, 3)",         "setRenderState(20, 4)",
    "setTextureStageState(0, 1, 4)", "setTextureStageState(0, 2, 2)", "setTextureStageState(0, 3, 1)",
    "setTextureStageState(1, 1, 4)", "setTextureStageState(1, 2, 2)", "setTextureStageState(1, 3, 1)"};

Calls concat(std::initializer_list<Calls> parts) {
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Members are built in this order: the display comes first because the others need its device, and
// presets comes last because set points at the blend state, brush and canvas. 901 is the brush
// texture and 902 the paper.
struct RenderPresetsTest : ::testing::Test {
    testing_support::RecordingDisplay display;
    gfx::RecordingDevice& device = display.device();
    display::BlendState blendState;
    surfaces::Brush brush;
    surfaces::Canvas paintCanvas{4};
    surfaces::PaintingSet set{&blendState, &brush, &paintCanvas, gfx::TextureId{901}, gfx::TextureId{902}};
    RenderPresets presets{set};

    RenderPresetsTest() { device.clearCalls(); }

    // Searches from the newest call backwards, so it finds the transform in force now. It throws
    // when there is none, which fails the test.
    const gfx::RecordedCall& lastTransform(gfx::TransformType type) {
        for (auto it = device.calls().rbegin(); it != device.calls().rend(); ++it)
            if (it->name == "setTransform" && it->args[0] == static_cast<std::int64_t>(type)) return *it;
        throw std::runtime_error("no such transform");
    }
    std::string vertexBuffer() const { return std::to_string(static_cast<std::uint32_t>(brush.vertexBuffer())); }
    // What drawing the quad costs: lock and unlock for the colour refresh, then binding, then the
    // draw. One test picks these entries out by index, so their order matters.
    Calls drawQuadCalls() const {
        return {"lock(" + vertexBuffer() + ")", "unlock(" + vertexBuffer() + ")",
                "setStreamSource(0, " + vertexBuffer() + ", 0, 32)", "setFvf(578)", "drawPrimitive(5, 0, 2)"};
    }
};

struct ViewCase {
    const char* name;
    float angle, x, y, scale;
    float canvasX, canvasY;
    float targetX, targetY;
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class CanvasView : public RenderPresetsTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CanvasView, MapsCanvasPointsOntoTheTarget) {
    const ViewCase& c = GetParam();
    RenderPresets::setCanvasView(c.angle, c.x, c.y, c.scale);
    EXPECT_EQ(device.callStrings(), (Calls{"setTransform(2)", "setTransform(3)"}));
    EXPECT_TRUE(isIdentity(lastTransform(gfx::TransformType::Projection).matrix));
    // Without a turn the view gives x = scale * (canvasX - 256) / 256 + move and y = -scale *
    // (canvasY - 128) / 128 + move. MovedAfterZooming: 2 * 128 / 256 + 0.25 = 1.25 and -2 * 64 /
    // 128 - 0.5 = -1.5.
    const gfx::Vec3 p =
        gfx::transformPoint(lastTransform(gfx::TransformType::View).matrix, {c.canvasX, c.canvasY, 0.0f});
    // The turn uses a rounded pi / 2, whose cosine is not quite zero, so x and y need a tolerance.
    EXPECT_NEAR(p.x, c.targetX, 1e-6f);
    EXPECT_NEAR(p.y, c.targetY, 1e-6f);
    EXPECT_EQ(p.z, 0.0f);
}

constexpr float kQuarterTurn = 1.5707963267948966f;

// QuarterTurn also fixes the order of steps: the 128 px offset is turned while still in pixels and
// then divided by 128, giving -1. Scaling to the target first would give 128 / 256 = 0.5 and end
// at -0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, CanvasView,
    ::testing::Values(ViewCase{"TopLeftToTopLeft", 0, 0, 0, 1, 0, 0, -1, 1},
                      ViewCase{"BottomRightToBottomRight", 0, 0, 0, 1, 512, 256, 1, -1},
                      ViewCase{"CentreToCentre", 0, 0, 0, 1, 256, 128, 0, 0},
                      ViewCase{"ThreeQuarterPoint", 0, 0, 0, 1, 384, 192, 0.5f, -0.5f},
                      ViewCase{"ZoomedAboutTheCentre", 0, 0, 0, 2, 384, 192, 1, -1},
                      ViewCase{"ZoomKeepsTheCentre", 0, 0, 0, 2, 256, 128, 0, 0},
                      ViewCase{"MovedInTargetUnits", 0, 0.25f, -0.5f, 1, 256, 128, 0.25f, -0.5f},
                      ViewCase{"MovedAfterZooming", 0, 0.25f, -0.5f, 2, 384, 192, 1.25f, -1.5f},
                      // A quarter turn takes canvas right (+128 px from the centre) to canvas down, shown as -y.
                      ViewCase{"QuarterTurn", kQuarterTurn, 0, 0, 1, 384, 128, 0, -1}),
    testing_support::CaseName());

TEST_F(RenderPresetsTest, CanvasViewFactorsAreExactPowersOfTwo) {
    const gfx::Matrix view = RenderPresets::canvasViewMatrix(0.0f, 0.0f, 0.0f, 3.0f);
    // Dividing by a power of two loses no bits here, so exact comparison is right. The minus sign
    // below turns canvas y, which grows downwards, into target y, which grows upwards.
    EXPECT_EQ(view.m[0][0], 3.0f / 256.0f);
    EXPECT_EQ(view.m[1][1], -3.0f / 128.0f);
    EXPECT_EQ(view.m[2][2], 1.0f);
}

TEST_F(RenderPresetsTest, IdentityTransformsWorldViewProjection) {
    RenderPresets::setIdentityTransforms();
    EXPECT_EQ(device.callStrings(), (Calls{"setTransform(256)", "setTransform(2)", "setTransform(3)"}));
    for (const gfx::RecordedCall& c : device.calls()) EXPECT_TRUE(isIdentity(c.matrix));
}

TEST_F(RenderPresetsTest, PaintingPresetCostsCallsOnlyTheFirstTime) {
    presets.usePaintingPreset();
    const Calls first = {"setRenderState(27, 1)",
                         "setRenderState(19, 5)",
                         "setRenderState(20, 6)",
                         "setTextureStageState(0, 1, 12)",
                         "setTextureStageState(0, 2, 0)",
                         "setTextureStageState(0, 3, 2)",
                         "setTexture(0, 901)"};
    EXPECT_EQ(device.callStrings(), first);
    device.clearCalls();
    presets.usePaintingPreset();
    EXPECT_TRUE(device.calls().empty());
}

TEST_F(RenderPresetsTest, DefaultStateResetsThenWorldViewAndLinearFilters) {
    presets.usePaintingPreset();
    device.clearCalls();
    presets.useDefaultState();
    // The projection, transform 3, is not among these; setCanvasView or setIdentityTransforms
    // supplies it.
    const Calls expected = concat(
        {kApplyAll, {"setTransform(256)", "setTransform(2)", "setSamplerState(0, 6, 2)", "setSamplerState(0, 5, 2)"}});
    EXPECT_EQ(device.callStrings(), expected);
    EXPECT_EQ(blendState.texture(), gfx::TextureId::None);
    // The brush texture is sent again even though the device still has it.
    device.clearCalls();
    presets.usePaintingPreset();
    EXPECT_EQ(device.count("setTexture"), 1u);
}

TEST_F(RenderPresetsTest, OnlyTheFirstCanvasPaintingClears) {
    EXPECT_TRUE(presets.canvasClearPending());
    const std::string texture = num(paintCanvas.texture());
    auto passCalls = [&](const std::string& surface) {
        const std::string helper = std::to_string(static_cast<std::uint32_t>(paintCanvas.renderToSurface()));
        return Calls{"getSurfaceLevel(" + texture + ", 0)", "beginRenderToSurface(" + helper + ", " + surface + ")",
                     "releaseSurface(" + surface + ")"};
    };
    const Calls defaults = concat(
        {kApplyAll, {"setTransform(256)", "setTransform(2)", "setSamplerState(0, 6, 2)", "setSamplerState(0, 5, 2)"}});

    presets.beginCanvasPainting();
    // The pass opens before the clear, so the clear lands on the canvas. Surface 3 follows the two
    // used while the canvas was built; the second pass gets 4.
    EXPECT_EQ(device.callStrings(), concat({passCalls("3"), defaults, {"clear(1, 0, 1, 0)"}}));
    EXPECT_FALSE(presets.canvasClearPending());
    paintCanvas.endPaint();

    device.clearCalls();
    presets.beginCanvasPainting();
    EXPECT_EQ(device.callStrings(), concat({passCalls("4"), defaults}));
    EXPECT_FALSE(presets.canvasClearPending());
}

TEST_F(RenderPresetsTest, PaperQuadAfterTheDefaultStateSendsOnlyTheTexture) {
    presets.useDefaultState();
    device.clearCalls();
    presets.drawPaperQuad();
    // The defaults already match what the paper needs, so the blend state lets only the texture
    // through.
    EXPECT_EQ(device.callStrings(), concat({{"setTexture(0, 902)"}, drawQuadCalls()}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(brush.vertex(i).diffuse, 0xFFFFFFFFu);
}

TEST_F(RenderPresetsTest, PaperQuadAfterPaintingTurnsBlendingOffAndModulates) {
    presets.usePaintingPreset();
    device.clearCalls();
    presets.drawPaperQuad();
    // Stage 1 does not appear because the painting preset did not change it and its value still
    // matches.
    const Calls expected = concat(
        {{"setRenderState(27, 0)", "setRenderState(19, 3)", "setRenderState(20, 4)", "setTextureStageState(0, 1, 4)",
          "setTextureStageState(0, 2, 2)", "setTextureStageState(0, 3, 1)", "setTexture(0, 902)"},
         drawQuadCalls()});
    EXPECT_EQ(device.callStrings(), expected);
}

TEST_F(RenderPresetsTest, CanvasQuadBlendsByColourWithTheCanvasTexture) {
    // A jittered colour left on the brush must not tint the canvas: the quad resets all four
    // corners to white.
    brush.setColor(surfaces::Color(0x80102030u), 40.0f);
    presets.usePaintingPreset();
    device.clearCalls();
    presets.drawCanvasQuad(paintCanvas);
    const Calls drawn = drawQuadCalls();
    // State 27 does not appear because painting already switched it on. The recolouring falls
    // between the texture and the stage states, so the quad's calls are placed one by one.
    const Calls expected = {"setRenderState(19, 3)",
                            "setRenderState(20, 4)",
                            "setTexture(0, " + num(paintCanvas.texture()) + ")",
                            drawn[0],
                            drawn[1],
                            "setTextureStageState(0, 1, 4)",
                            "setTextureStageState(0, 2, 2)",
                            "setTextureStageState(0, 3, 1)",
                            drawn[2],
                            drawn[3],
                            drawn[4]};
    EXPECT_EQ(device.callStrings(), expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(brush.vertex(i).diffuse, 0xFFFFFFFFu);

    // The same quad again costs only the colour refresh and the draw.
    device.clearCalls();
    presets.drawCanvasQuad(paintCanvas);
    EXPECT_EQ(device.callStrings(), drawn);
}

TEST(RenderPresetsWithoutDevice, EveryDirectCallShowsTheGuardAndIsSkipped) {
    testing_support::RecordingReporter reporter;
    surfaces::PaintingSet set{};
    RenderPresets presets(set);
    RenderPresets::setCanvasView(0, 0, 0, 1);
    EXPECT_EQ(reporter.count(), 2u);
    RenderPresets::setIdentityTransforms();
    EXPECT_EQ(reporter.count(), 5u);
    presets.beginCanvasPainting();  // two transforms, two samplers, the clear
    EXPECT_EQ(reporter.count(), 10u);
    // The flag drops even though the clear never reached a device.
    EXPECT_FALSE(presets.canvasClearPending());
    presets.usePaintingPreset();
    presets.drawPaperQuad();
    // State and quad calls depend on the set's pointers, which are null here, and are skipped
    // without a report, unlike the direct calls above.
    EXPECT_EQ(reporter.count(), 10u);
    for (const testing_support::Report& r : reporter.reports()) EXPECT_EQ(r.text, "Direct3D device not initialized.");
}

}  // namespace
