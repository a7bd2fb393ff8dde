// Batching: stamps drawn in batches give the same pixels as stamps drawn one by one, a batch is flushed only
// when a state that changes pixels changes, and repeated states reach GL once.

#include <cmath>

#include "DeviceScene.h"
#include "display/Display.h"
#include <cstdlib>

namespace {

namespace op = gfx::textureOp;
namespace arg = gfx::textureArg;
namespace blend = gfx::blend;

// Gives the tests two textures that differ in every pixel's source, a soft round stamp and a flat
// half-transparent white, so that switching between them is a real state change.
class GlBatch : public gfx_test::GlScene {
protected:
    void SetUp() override {
        GlScene::SetUp();
        // The base SetUp() returns here even when its ASSERT failed, and makeTexture() needs a
        // working device.
        if (HasFatalFailure()) return;
        std::vector<std::uint8_t> soft;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Distance from the centre of the 16 x 16 grid, where 1 is a radius of 8 pixels.
                // Alpha falls linearly with it: pixel (7, 7) has d of about 0.088 and alpha 232,
                // while corner (0, 0) has d of about 1.33 and is cut to 0.
                const double d = std::hypot(x - 7.5, y - 7.5) / 8.0;
                soft.insert(soft.end(), {200, 180, 160, static_cast<std::uint8_t>(d >= 1 ? 0 : 255 * (1 - d))});
            }
        brushA = makeTexture(16, 16, soft);
        brushB = solidTexture(0x80FFFFFFu);
    }

    // Paints `count` stamps in groups of 50, switching texture and colour between groups, the way a layer of
    // strokes is painted. Returns the frame.
    std::vector<std::uint8_t> paint(int count) {
        display::beginFrame();
        setStage0(op::BlendDiffuseAlpha, arg::Diffuse, arg::Texture);
        setBlend(true, blend::SrcAlpha, blend::InvSrcAlpha);
        // The fixed seed makes each call paint the same stamps, without which two frames could not
        // be compared byte by byte.
        std::uint32_t state = 12345;
        auto next = [&] {
            state = state * 214013u + 2531011u;
            return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
        };
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 0) {
                device().setTexture(0, (i / 50) % 2 ? brushB : brushA);
                // next() is at most 1, so the random part stays within the low 24 bits and alpha
                // remains 0x80.
                setColor(0x80000000u | (static_cast<std::uint32_t>(next() * 0xFFFFFF)));
            }
            const float size = 0.02f + 0.1f * next();
            // The left matrix applies first: the stamp is scaled and turned about its own centre,
            // then moved. Centres lie in -1..1, so stamps near the border are partly clipped.
            drawQuad(gfx::multiply(gfx::multiply(gfx::scalingMatrix(size, size, 1), gfx::rotationZMatrix(next() * 6.28f)),
                                   gfx::translationMatrix(next() * 2 - 1, next() * 2 - 1, 0)));
        }
        auto frame = rig.readBackBuffer();
        display::endFrame();
        return frame;
    }

    gfx::TextureId brushA = gfx::TextureId::None;
    gfx::TextureId brushB = gfx::TextureId::None;
};

TEST_F(GlBatch, BatchedStampsMatchOneDrawPerStamp) {
    // The counters restart before each run, so neither count includes the other run or the setup.
    glDevice().resetStats();
    const auto batched = paint(400);
    // Kept as a copy, because the counters are reset before the second run.
    const gfx::GlDeviceStats batchedStats = glDevice().stats();

    glDevice().setBatching(false);
    glDevice().resetStats();
    const auto single = paint(400);
    const gfx::GlDeviceStats singleStats = glDevice().stats();

    // Must hold before the loop, which indexes both frames by the size of the first.
    ASSERT_EQ(batched.size(), single.size());
    std::size_t differing = 0;
    // Counts differing bytes, with no tolerance: batching may not alter even one channel by one
    // step.
    for (std::size_t i = 0; i < batched.size(); ++i) differing += batched[i] != single[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(batchedStats.quads, 400u);
    // Eight groups of one texture each (the colour lives in the vertices and needs no flush).
    EXPECT_EQ(batchedStats.drawCalls, 8u);
    EXPECT_EQ(singleStats.drawCalls, 400u);
    // Every stamp's four corners go to GL once, batched or not.
    EXPECT_EQ(batchedStats.bytesUploaded, 400u * 4u * sizeof(gfx::ClipVertex));
    EXPECT_EQ(singleStats.bytesUploaded, batchedStats.bytesUploaded);
    // The variable holds the path of the image to write. The checks above that use EXPECT do not
    // stop the test, so the frame can be inspected after they fail.
    if (const char* dump = std::getenv("TESSARY_GFX_DUMP"))
        testing_support::writePng(dump, batched, 1024, 768);
}

// The first quad puts the states in place; the loop then sets the same ones again, so its ten
// quads should share one batch.
TEST_F(GlBatch, RepeatedStatesNeitherFlushNorReachGl) {
    display::beginFrame();
    setStage0(op::Modulate, arg::Texture, arg::Current);
    setBlend(true, blend::SrcColor, blend::InvSrcColor);
    device().setTexture(0, brushA);
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    // Sends the first quad off before the reset, or it would join the batch being counted.
    glDevice().flush();
    glDevice().resetStats();
    for (int i = 0; i < 10; ++i) {
        setStage0(op::Modulate, arg::Texture, arg::Current);
        setBlend(true, blend::SrcColor, blend::InvSrcColor);
        device().setTexture(0, brushA);
        // This call has no counterpart before the reset, yet it too must leave the state change
        // count at 0.
        device().setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
        drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    }
    // The open batch has to be drawn before the draw calls are read.
    glDevice().flush();
    EXPECT_EQ(glDevice().stats().drawCalls, 1u);
    EXPECT_EQ(glDevice().stats().stateChanges, 0u);

    // A change of texture flushes; changing back costs one bind each way.
    glDevice().resetStats();
    // brushA is still bound from the loop, so this quad needs no bind. The sequence A, B, A then
    // makes three batches and two binds.
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    device().setTexture(0, brushB);
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    device().setTexture(0, brushA);
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    glDevice().flush();
    EXPECT_EQ(glDevice().stats().drawCalls, 3u);
    EXPECT_EQ(glDevice().stats().stateChanges, 2u);
    display::endFrame();
}

TEST_F(GlBatch, BlendFactorsChangeNothingWhileBlendingIsOff) {
    display::beginFrame();
    setBlend(false, blend::One, blend::Zero);
    // Not flushed before the factors change: a flush caused by either change would draw this quad
    // by itself and raise the count to 2.
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    glDevice().resetStats();
    ASSERT_EQ(device().setRenderState(gfx::RenderState::SrcBlend, blend::SrcAlpha), gfx::Ok);
    ASSERT_EQ(device().setRenderState(gfx::RenderState::DestBlend, blend::InvSrcAlpha), gfx::Ok);
    drawQuad(gfx::scalingMatrix(0.1f, 0.1f, 1));
    glDevice().flush();
    EXPECT_EQ(glDevice().stats().drawCalls, 1u);
    display::endFrame();
}

// Nothing changes between the stamps, so a full batch is the only reason left to flush before the
// final call.
TEST_F(GlBatch, ALongRunOfStampsSpansSeveralFullBatches) {
    display::beginFrame();
    glDevice().resetStats();
    setStage0(op::SelectArg2, arg::Texture, arg::Diffuse);
    setColor(0xFFFFFFFFu);
    for (int i = 0; i < 10000; ++i) drawQuad(gfx::scalingMatrix(0.001f, 0.001f, 1));
    glDevice().flush();
    EXPECT_EQ(glDevice().stats().quads, 10000u);
    // Division rounded up, which counts the last, partly filled batch: a capacity of 3000 would
    // give 12999 / 3000 = 4.
    EXPECT_EQ(glDevice().stats().drawCalls, (10000 + gfx::GlDevice::kBatchCapacity - 1) / gfx::GlDevice::kBatchCapacity);
    display::endFrame();
}

}  // namespace
