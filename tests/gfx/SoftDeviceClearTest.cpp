// The CPU device puts a clear off until something depends on the pixels, and leaves it out where the next draw
// sets every pixel without blending (the paper over the back buffer): the same pixels as clearing, fewer
// written. Each case is drawn twice, the second time with the covering draw blended by One and Zero (the same
// pixels, but one that depends on the target, so the clear must be made), and the frames compared.

#include <gtest/gtest.h>

#include <functional>

#include "DeviceScene.h"
#include "display/Display.h"
#include "gfx/SoftDevice.h"

namespace {

using testing_support::DeviceKind;
using testing_support::pixelAt;
namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;
namespace blend = gfx::blend;

constexpr std::uint32_t kWidth = 1024, kHeight = 768, kAll = kWidth * kHeight;
constexpr std::uint32_t kClearColor = 0xFF336699u;

class SoftDeviceClear : public gfx_test::DeviceScene {
protected:
    SoftDeviceClear() : DeviceScene(DeviceKind::Cpu) {}
    void SetUp() override {
        DeviceScene::SetUp();
        if (HasFatalFailure()) return;
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t i = 0; i < 16 * 16; ++i)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(3 * i),
                                     static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
        paper = makeTexture(16, 16, rgba);
    }
    gfx::SoftDevice& soft() { return static_cast<gfx::SoftDevice&>(device()); }
    std::uint64_t filled() {
        soft().finish();
        return soft().pixelCounts().filled;
    }
    // The paper over the whole back buffer, unblended or blended so that it gives the same pixels.
    void drawPaper(bool blended) {
        device().setTexture(0, paper);
        setStage0(op::Modulate, arg::Texture, arg::Diffuse);
        setBlend(blended, blend::One, blend::Zero);
        setColor(0xFFFFFFFFu);
        drawQuad(gfx::identityMatrix());
    }

    gfx::TextureId paper = gfx::TextureId::None;
};

TEST_F(SoftDeviceClear, IsLeftOutOnlyWhereTheNextDrawCoversEveryPixelUnblended) {
    struct Case {
        const char* name;
        std::function<void(bool blended)> draw;
        std::uint64_t filledWhenUnblended;  // pixels the device fills (of clears made one after the other, the
                                            // last only)
    };
    const Case cases[] = {
        {"the paper over it all", [this](bool b) { drawPaper(b); }, 0},
        {"cleared twice, then the paper",
         [this](bool b) {
             device().clear(gfx::clearFlag::Target, 0xFF000000u, 1.0f, 0);
             drawPaper(b);
         },
         0},
        {"the paper over the left half",
         [this](bool b) {
             device().setTexture(0, paper);
             setStage0(op::Modulate, arg::Texture, arg::Diffuse);
             setBlend(b, blend::One, blend::Zero);
             setColor(0xFFFFFFFFu);
             drawRect(-1, -1, 0, 1);
         },
         kAll},
        {"a stamp blended, then the paper",
         [this](bool b) {
             setStage0(op::SelectArg2, arg::Texture, arg::Diffuse);
             setBlend(true, blend::SrcAlpha, blend::InvSrcAlpha);
             setColor(0x80FF0000u);
             drawRect(-0.5f, -0.5f, 0.5f, 0.5f);
             drawPaper(b);
         },
         kAll},
        {"read before the paper",
         [this](bool b) {
             const auto frame = rig.readBackBuffer();
             EXPECT_EQ(pixelAt(frame, kWidth, 5, 5), kClearColor);
             drawPaper(b);
         },
         kAll},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> frames[2];
        std::uint64_t fills[2];
        for (const bool blended : {false, true}) {
            const std::uint64_t before = filled();
            display::beginFrame();
            ASSERT_EQ(device().clear(gfx::clearFlag::Target, kClearColor, 1.0f, 0), gfx::Ok);
            c.draw(blended);
            frames[blended] = rig.readBackBuffer();
            fills[blended] = filled() - before;
            display::endFrame();
        }
        EXPECT_EQ(frames[0], frames[1]) << c.name;
        EXPECT_EQ(fills[0], c.filledWhenUnblended) << c.name;
        // The frame's own clear and ours before any draw: the second replaces the first, one fill.
        EXPECT_EQ(fills[1], kAll) << c.name << ": blended, the clear made";
    }
}

TEST_F(SoftDeviceClear, IsMadeBeforeTheImageIsSampledReadOrShown) {
    // A render target cleared and then sampled: the clear is there.
    gfx::TextureId canvas = gfx::TextureId::None;
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    gfx::RenderToSurfaceId pass = gfx::RenderToSurfaceId::None;
    ASSERT_EQ(device().createTexture(64, 32, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, &canvas), gfx::Ok);
    ASSERT_EQ(device().getSurfaceLevel(canvas, 0, &surface), gfx::Ok);
    ASSERT_EQ(device().createRenderToSurface(64, 32, gfx::Format::A8R8G8B8, false, gfx::Format::D16, &pass), gfx::Ok);
    ASSERT_EQ(device().beginRenderToSurface(pass, surface), gfx::Ok);
    device().clear(gfx::clearFlag::Target, 0xFF00FF00u, 1.0f, 0);
    ASSERT_EQ(device().endRenderToSurface(pass), gfx::Ok);
    display::beginFrame();
    device().setTexture(0, canvas);
    setStage0(op::SelectArg1, arg::Texture, arg::Diffuse);
    setBlend(false, blend::One, blend::Zero);
    drawQuad(gfx::identityMatrix());
    const auto frame = rig.readBackBuffer();
    EXPECT_EQ(pixelAt(frame, kWidth, 512, 384), 0xFF00FF00u);
    display::endFrame();

    // Cleared, then presented: the frame shown and kept is the clear.
    display::beginFrame();
    device().clear(gfx::clearFlag::Target, kClearColor, 1.0f, 0);
    display::endFrame();
    const auto shown = rig.readBackBuffer();
    EXPECT_EQ(pixelAt(shown, kWidth, 0, 0), kClearColor);
    EXPECT_EQ(pixelAt(shown, kWidth, kWidth - 1, kHeight - 1), kClearColor);

    device().release(pass);
    device().release(surface);
    device().release(canvas);
}

}  // namespace
