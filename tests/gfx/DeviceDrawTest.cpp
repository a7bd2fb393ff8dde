// What the devices draw, both held to the same hand-computed oracle: clears, the stage-0 colour operations and
// blend modes the player uses, render-target passes and compositing, and orientation from texture file to
// read-back. Every test runs on the GL device (llvmpipe) and on the CPU device.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "DeviceScene.h"
#include "display/Display.h"
#include "support/CaseNames.h"

namespace {

using gfx_test::fromWord;
using gfx_test::near;
using gfx_test::Rgba;
using testing_support::pixelAt;
namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;
namespace blend = gfx::blend;

// The pixel positions in these tests depend on this back buffer size. A 512 x 256 canvas, for
// example, stretches exactly 2 x 3 onto it. ClearFillsTheWholeTarget asserts the read-back size
// before it looks at any pixel.
constexpr std::uint32_t kWidth = 1024, kHeight = 768;

using testing_support::DeviceKind;

// Each test body runs inside a display frame that SetUp opens and TearDown closes. A test that
// needs a render-to-surface pass ends that frame first and begins another afterwards, so TearDown
// still has a frame to end.
class Draw : public gfx_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check beginFrame would run on a rig that failed to start.
        if (HasFatalFailure()) return;
        display::beginFrame();
    }
    void TearDown() override {
        // The frame must end while the device still exists, so this comes before the base
        // TearDown. The check covers a SetUp that failed before any frame was opened.
        if (rig.ok()) display::endFrame();
        DeviceTest::TearDown();
    }
};
TESSARY_ON_BOTH_DEVICES(Draw);

TEST_P(Draw, ClearFillsTheWholeTarget) {
    ASSERT_EQ(device().clear(gfx::clearFlag::Target, 0xFF336699u, 1.0f, 0), gfx::Ok);
    const auto frame = rig.readBackBuffer();
    ASSERT_EQ(frame.size(), std::size_t{kWidth} * kHeight * 4);
    // The step is one four-byte pixel, so i / 4 is the pixel index: i = 4100 is pixel 1025, which
    // is x 1, y 1. ASSERT stops at the first wrong pixel instead of reporting up to 786432 of
    // them.
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        ASSERT_EQ(pixelAt(frame, kWidth, static_cast<std::uint32_t>(i / 4 % kWidth),
                          static_cast<std::uint32_t>(i / 4 / kWidth)),
                  0xFF336699u)
            << "pixel " << i / 4;
    }
}

TEST_P(Draw, BeginFrameClearsToTransparentBlack) {
    // White goes in first, so the zeros read back below can only come from the clear made by the
    // next beginFrame.
    device().clear(gfx::clearFlag::Target, 0xFFFFFFFFu, 1.0f, 0);
    display::endFrame();
    display::beginFrame();
    const auto frame = rig.readBackBuffer();
    EXPECT_EQ(pixelAt(frame, kWidth, 0, 0), 0u);
    EXPECT_EQ(pixelAt(frame, kWidth, kWidth - 1, kHeight - 1), 0u);
}

// --- one full-screen quad per colour operation and blend mode ---------------------------------------------

struct Blend {
    bool on;
    std::uint32_t src, dest;
};

// One row of the oracle table. The name is also turned into the test's name, so two rows must not
// reduce to the same identifier.
struct OpCase {
    const char* name;
    std::uint32_t colorOp, arg1, arg2;
    Blend blend;
    bool textured;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const OpCase& c, std::ostream* out) { *out << c.name; }

// The fixed-function arithmetic, in 0..1 units, for a solid texture, one vertex colour and one background.
Rgba expected(const OpCase& c, Rgba tex, Rgba diffuse, Rgba dest) {
    auto n = [](Rgba x) { return Rgba{x.r / 255, x.g / 255, x.b / 255, x.a / 255}; };
    // An untextured stage reads as opaque white, so Modulate then gives the diffuse colour
    // unchanged, with alpha 1.
    Rgba t = c.textured ? n(tex) : Rgba{1, 1, 1, 1};
    const Rgba d = n(diffuse), b = n(dest);
    auto pick = [&](std::uint32_t a) { return a == arg::Texture ? t : d; };  // CURRENT is diffuse at stage 0
    const Rgba a1 = pick(c.arg1), a2 = pick(c.arg2);
    Rgba s{};
    // Applies the operation to red, green and blue only; alpha is set separately after the switch.
    auto each = [&](auto f) {
        s.r = f(a1.r, a2.r);
        s.g = f(a1.g, a2.g);
        s.b = f(a1.b, a2.b);
    };
    switch (c.colorOp) {
        case op::Modulate: each([](double x, double y) { return x * y; }); break;
        // The weight is the vertex alpha, whichever arguments are chosen. In the painting case red
        // is 64 * 96/255 + 200 * 159/255, about 148.8.
        case op::BlendDiffuseAlpha: each([&](double x, double y) { return x * d.a + y * (1 - d.a); }); break;
        case op::SelectArg1: each([](double x, double) { return x; }); break;
        default: each([](double, double y) { return y; }); break;
    }
    // Alpha comes from the texture for every colour operation, even when the colour is the diffuse
    // one. With the texel 0x80C86432 it is 128, not the 96 of the vertex colour.
    s.a = t.a;
    Rgba out = s;
    if (c.blend.on) {
        // Both factors are computed from the source pixel, including the one that multiplies the
        // destination. In the compositing case source red is 200 * 64/255 = 50.2, and the result
        // is 50.2 * 50.2/255 + 32 * (1 - 50.2/255), about 35.6.
        auto factor = [&](std::uint32_t f, double channel, double alpha) {
            switch (f) {
                case blend::Zero: return 0.0;
                case blend::One: return 1.0;
                case blend::SrcColor: return channel;
                case blend::InvSrcColor: return 1 - channel;
                case blend::SrcAlpha: return alpha;
                default: return 1 - alpha;  // InvSrcAlpha
            }
        };
        auto mix = [&](double src, double dst) {
            // The sum is capped at 1, as the target cannot hold more. In the additive case alpha
            // is 128 + 192 = 320 and becomes 255, while red only reaches 50.2 + 32 = 82.2.
            return std::min(1.0, src * factor(c.blend.src, src, s.a) + dst * factor(c.blend.dest, src, s.a));
        };
        // For the alpha channel the colour factors take the source alpha.
        out = {mix(s.r, b.r), mix(s.g, b.g), mix(s.b, b.b), mix(s.a, b.a)};
    }
    return {out.r * 255, out.g * 255, out.b * 255, out.a * 255};
}

class ColorOps : public gfx_test::DeviceScene, public ::testing::WithParamInterface<std::tuple<DeviceKind, OpCase>> {
protected:
    // GetParam is static and GoogleTest sets the parameter before it constructs the fixture, so it
    // can be read here although the WithParamInterface base is initialised after DeviceScene.
    ColorOps() : DeviceScene(std::get<0>(GetParam())) {}
    void SetUp() override {
        DeviceScene::SetUp();
        if (HasFatalFailure()) return;
        display::beginFrame();
    }
    void TearDown() override {
        if (rig.ok()) display::endFrame();
        DeviceScene::TearDown();
    }
};

TEST_P(ColorOps, FullScreenQuadMatchesTheFixedFunctionArithmetic) {
    const OpCase& c = std::get<1>(GetParam());
    // Within each word the four channels differ, so swapped channels change the result. The alphas
    // are neither 0 nor 255, so a wrong alpha factor shows as well.
    const std::uint32_t texel = 0x80C86432u, diffuse = 0x6040C0A0u, background = 0xC0204060u;
    device().clear(gfx::clearFlag::Target, background, 1.0f, 0);
    if (c.textured) device().setTexture(0, solidTexture(texel));
    setStage0(c.colorOp, c.arg1, c.arg2);
    setBlend(c.blend.on, c.blend.src, c.blend.dest);
    setColor(diffuse);
    drawQuad(gfx::identityMatrix());

    const auto frame = rig.readBackBuffer();
    const Rgba want = expected(c, fromWord(texel), fromWord(diffuse), fromWord(background));
    // The two opposite corners catch a quad that stops short of the edges, the other points a
    // wrong interior. The first element spells out the pair type for the braced ones after it.
    for (auto [x, y] : {std::pair{0u, 0u}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}, {100u, 700u}})
        EXPECT_TRUE(near(pixelAt(frame, kWidth, x, y), want)) << c.name << " at " << x << "," << y;
}

// Blend factors are filled in even where blending is off; they are still sent to the device, but
// the oracle ignores them, so a device that blended anyway would fail. The paper case expects
// about (50.2, 75.3, 31.4) with alpha 128.
const OpCase kOracle[] = {
        OpCase{"paper: texture x diffuse, written as is", op::Modulate, arg::Texture, arg::Current,
               {false, blend::SrcColor, blend::InvSrcColor}, true},
        OpCase{"painting: diffuse over texture by vertex alpha, alpha blended", op::BlendDiffuseAlpha, arg::Diffuse,
               arg::Texture, {true, blend::SrcAlpha, blend::InvSrcAlpha}, true},
        OpCase{"compositing: texture x diffuse, colour blended", op::Modulate, arg::Texture, arg::Current,
               {true, blend::SrcColor, blend::InvSrcColor}, true},
        OpCase{"select texture", op::SelectArg1, arg::Texture, arg::Diffuse, {false, blend::One, blend::Zero}, true},
        OpCase{"select diffuse", op::SelectArg2, arg::Texture, arg::Diffuse, {false, blend::One, blend::Zero}, true},
        OpCase{"no texture reads as opaque white", op::Modulate, arg::Texture, arg::Current,
               {false, blend::One, blend::Zero}, false},
        OpCase{"additive blending saturates", op::Modulate, arg::Texture, arg::Diffuse, {true, blend::One, blend::One},
               true}};

// "GL_PaperTextureXDiffuseWrittenAsIs", ...
std::string oracleName(const ::testing::TestParamInfo<std::tuple<DeviceKind, OpCase>>& info) {
    // GoogleTest needs unique names made of letters, digits and underscores, so the free-text case
    // name is converted and the device name put in front of it.
    return std::string(testing_support::deviceName(std::get<0>(info.param))) + "_" +
           testing_support::identifierOf(std::get<1>(info.param).name);
}

// Two devices times seven cases give fourteen tests.
INSTANTIATE_TEST_SUITE_P(Production, ColorOps,
                         ::testing::Combine(::testing::Values(DeviceKind::Gl, DeviceKind::Cpu),
                                            ::testing::ValuesIn(kOracle)),
                         oracleName);

TEST_P(Draw, StageOneNeverChangesTheColour) {
    const std::uint32_t diffuse = 0xFF8040C0u;
    device().setTexture(0, solidTexture(0xFF808080u));
    setStage0(op::Modulate, arg::Texture, arg::Current);
    // Stage 1 is told to output the plain diffuse colour. If it took effect, the pixel would be
    // (128, 64, 192) instead of the stage-0 product, about (64, 32, 96).
    ASSERT_EQ(device().setTextureStageState(1, gfx::TextureStageState::ColorOp, op::SelectArg2), gfx::Ok);
    ASSERT_EQ(device().setTextureStageState(1, gfx::TextureStageState::ColorArg2, arg::Diffuse), gfx::Ok);
    setBlend(false, blend::One, blend::Zero);
    setColor(diffuse);
    drawQuad(gfx::identityMatrix());
    const auto frame = rig.readBackBuffer();
    EXPECT_TRUE(near(pixelAt(frame, kWidth, 10, 10), Rgba{128 * 128 / 255.0, 64 * 128 / 255.0, 192 * 128 / 255.0, 255}));
}

TEST_P(Draw, VertexColoursAreInterpolatedAcrossTheQuad) {
    setStage0(op::SelectArg2, arg::Texture, arg::Diffuse);
    // Top row red, bottom row blue.
    setColors(0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu);
    drawQuad(gfx::identityMatrix());
    const auto frame = rig.readBackBuffer();
    const Rgba top = fromWord(pixelAt(frame, kWidth, kWidth / 2, 0));
    const Rgba middle = fromWord(pixelAt(frame, kWidth, kWidth / 2, kHeight / 2));
    const Rgba bottom = fromWord(pixelAt(frame, kWidth, kWidth / 2, kHeight - 1));
    // Rows 0 and 767 lie within one row of the quad's ends, where the colour moves by only
    // 255/768, about 0.33, per row. The bounds leave room for rounding and for where in the pixel
    // a device samples.
    EXPECT_GT(top.r, 250);
    EXPECT_LT(top.b, 5);
    EXPECT_GT(bottom.b, 250);
    EXPECT_LT(bottom.r, 5);
    EXPECT_NEAR(middle.r, 127.5, 3);
    EXPECT_NEAR(middle.b, 127.5, 3);
}

// --- render targets and orientation ----------------------------------------------------------------------

struct Canvas {
    gfx::TextureId texture = gfx::TextureId::None;
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
};

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. If
// creation fails, the caller's ASSERT on beginPaint is what stops the test.
Canvas makeCanvas(gfx::Device& device) {
    Canvas c;
    EXPECT_EQ(device.createTexture(512, 256, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &c.texture), gfx::Ok);
    EXPECT_EQ(device.createRenderToSurface(512, 256, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &c.pass),
              gfx::Ok);
    return c;
}

// Opens the pass on level 0 of the canvas texture. The pass draws in its own scene, so no display
// frame may be open when this is called.
gfx::Result beginPaint(gfx::Device& device, const Canvas& c) {
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    if (gfx::failed(device.getSurfaceLevel(c.texture, 0, &surface))) return gfx::Fail;
    const gfx::Result r = device.beginRenderToSurface(c.pass, surface);
    // The surface handle is needed only to begin the pass, and an open pass keeps its target
    // alive. The result is stored first so that the handle is released on failure too.
    device.release(surface);
    return r;
}

// The canvas view: canvas pixels (512 x 256, y down) onto -1..1 with y up.
gfx::Matrix canvasView() {
    // The translation applies first, then the scaling. Canvas (24, 24) moves to (-232, -104) and
    // then scales to about (-0.906, 0.8125), near the top left. The negative y scale does the
    // flip; in the other order the offset would be in view units and push everything out of sight.
    return gfx::multiply(gfx::translationMatrix(-256, -128, 0), gfx::scalingMatrix(1.0f / 256, -1.0f / 128, 1));
}

TEST_P(Draw, RenderTargetPassThenCompositeOntoTheBackBuffer) {
    // SetUp left a frame's scene open, and a render-to-surface pass is refused inside one.
    display::endFrame();
    const Canvas canvas = makeCanvas(device());
    ASSERT_EQ(beginPaint(device(), canvas), gfx::Ok);
    device().clear(gfx::clearFlag::Target, 0xFF0000FFu, 1.0f, 0);  // blue
    setStage0(op::SelectArg2, arg::Texture, arg::Diffuse);
    setColor(0xFFFF0000u);  // red, left half
    drawRect(-1, -1, 0, 1);
    ASSERT_EQ(device().endRenderToSurface(canvas.pass), gfx::Ok);

    display::beginFrame();
    device().setTexture(0, canvas.texture);
    setStage0(op::SelectArg1, arg::Texture, arg::Diffuse);
    ASSERT_EQ(device().setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Clamp), gfx::Ok);  // no wrap at edges
    setColor(0xFFFFFFFFu);
    drawQuad(gfx::identityMatrix());
    const auto frame = rig.readBackBuffer();
    // Frame x is halved to get canvas x, so 100 and 400 fall at 50 and 200 in the red half, and
    // 700 and 1000 at 350 and 500 in the blue half.
    EXPECT_EQ(pixelAt(frame, kWidth, 100, 384), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(frame, kWidth, 400, 10), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(frame, kWidth, 700, 384), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(frame, kWidth, 1000, 760), 0xFF0000FFu);

    std::uint32_t w = 0, h = 0;
    // Reading the texture directly separates the two steps: if these checks pass and the frame
    // checks fail, the compositing is at fault rather than the pass.
    const auto pixels = rig.readTexture(canvas.texture, &w, &h);
    ASSERT_EQ(w, 512u);
    ASSERT_EQ(h, 256u);
    EXPECT_EQ(pixelAt(pixels, w, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(pixels, w, 511, 255), 0xFF0000FFu);
}

TEST_P(Draw, MarkInTheCanvasTopLeftIsFoundTopLeftInTheFrame) {
    display::endFrame();
    const Canvas canvas = makeCanvas(device());
    ASSERT_EQ(beginPaint(device(), canvas), gfx::Ok);
    device().clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0);
    device().setTransform(gfx::TransformType::View, canvasView());
    setStage0(op::SelectArg2, arg::Texture, arg::Diffuse);
    // The quad spans -1..1, so the scale of 16 below makes it 32 pixels wide, covering canvas 8 to
    // 40 on both axes.
    setColor(0xFFFFFFFFu);
    // A 32 x 32 canvas-pixel mark centred on canvas (24, 24).
    drawQuad(gfx::multiply(gfx::scalingMatrix(16, 16, 1), gfx::translationMatrix(24, 24, 0)));
    ASSERT_EQ(device().endRenderToSurface(canvas.pass), gfx::Ok);

    std::uint32_t w = 0, h = 0;
    const auto pixels = rig.readTexture(canvas.texture, &w, &h);
    EXPECT_EQ(pixelAt(pixels, w, 24, 24), 0xFFFFFFFFu) << "canvas read-back";
    // Row 231 is 255 - 24, the mirror of the mark's centre, and would be white if the canvas were
    // upside down.
    EXPECT_EQ(pixelAt(pixels, w, 24, 231), 0xFF000000u);

    display::beginFrame();
    // The composite quad is already in -1..1 units, so the canvas view must be replaced first;
    // through it the quad would shrink to a couple of canvas pixels.
    device().setTransform(gfx::TransformType::View, gfx::identityMatrix());
    device().setTexture(0, canvas.texture);
    setStage0(op::SelectArg1, arg::Texture, arg::Diffuse);
    drawQuad(gfx::identityMatrix());
    const auto frame = rig.readBackBuffer();
    // Canvas (24, 24) is frame (48, 72): the canvas is stretched 2 x 3.
    EXPECT_EQ(pixelAt(frame, kWidth, 48, 72), 0xFFFFFFFFu);
    // These two points mirror the mark vertically and horizontally, so a flip on either axis turns
    // one of them white.
    EXPECT_EQ(pixelAt(frame, kWidth, 48, kHeight - 72), 0xFF000000u);
    EXPECT_EQ(pixelAt(frame, kWidth, kWidth - 48, 72), 0xFF000000u);
    // The variable's value is a path prefix, to which the device name and .png are added, so the
    // two devices write separate pictures. When it is unset nothing is written.
    if (const char* dump = std::getenv("TESSARY_GFX_DUMP"))
        testing_support::writePng(std::string(dump) + "-" + testing_support::deviceName(rig.kind()) + ".png", frame, kWidth,
                                  kHeight);
}

TEST_P(Draw, TextureFilesAreUprightForBothRowOrders) {
    // Top half red, bottom half green; TGA files store their rows bottom-up, PNG top-down.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {std::uint8_t(y < 2 ? 255 : 0), std::uint8_t(y < 2 ? 0 : 255), 0, 255});
    setStage0(op::SelectArg1, arg::Texture, arg::Diffuse);
    for (const char* extension : {"png", "tga"}) {
        device().setTexture(0, makeTexture(4, 4, rgba, extension));
        drawQuad(gfx::identityMatrix());
        const auto frame = rig.readBackBuffer();
        // Frame row 150 is 150 / 768 * 4 = 0.78 texture rows down, between the centres of the two
        // red rows, so even a filtered sample is pure red. Row 618 falls likewise between the two
        // green ones.
        EXPECT_EQ(pixelAt(frame, kWidth, 512, 150), 0xFFFF0000u) << extension;  // away from the wrapped edge
        EXPECT_EQ(pixelAt(frame, kWidth, 512, kHeight - 150), 0xFF00FF00u) << extension;
    }
}

TEST_P(Draw, JpegLoadsOpaque) {
    std::vector<std::uint8_t> rgb(16 * 16 * 3, 200);
    const std::string path = scratch("grey.jpg");
    ASSERT_NE(stbi_write_jpg(path.c_str(), 16, 16, 3, rgb.data(), 95), 0);
    gfx::TextureId texture = gfx::TextureId::None;
    ASSERT_EQ(device().createTextureFromFile(path.c_str(), &texture), gfx::Ok);
    std::uint32_t w = 0, h = 0;
    const auto pixels = rig.readTexture(texture, &w, &h);
    ASSERT_EQ(w, 16u);
    // JPEG is lossy, hence the tolerance of 3. It also stores no alpha, so the 255 has to be
    // supplied on loading.
    EXPECT_TRUE(near(pixelAt(pixels, w, 8, 8), Rgba{200, 200, 200, 255}, 3));
}

TEST_P(Draw, PresentKeepsTheBackBufferAndTheSceneClosesOnce) {
    device().clear(gfx::clearFlag::Target, 0xFF102030u, 1.0f, 0);
    ASSERT_EQ(device().endScene(), gfx::Ok);
    EXPECT_EQ(device().endScene(), gfx::InvalidCall);  // no open scene: the display then presents nothing
    EXPECT_EQ(device().present(), gfx::Ok);
    EXPECT_EQ(pixelAt(rig.readBackBuffer(), kWidth, 5, 5), 0xFF102030u);
    // The scene is opened again so that the endFrame in TearDown finds one to close. The refused
    // second begin leaves it open.
    ASSERT_EQ(device().beginScene(), gfx::Ok);
    EXPECT_EQ(device().beginScene(), gfx::InvalidCall);
}

}  // namespace
