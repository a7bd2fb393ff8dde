/*
 * Builds the scene that the device tests draw in. SetUp() checks the display, creates the scratch
 * folder and the vertex buffer, then fills the buffer through setColors(), which also binds it.
 * The draw helpers change only the world transform and reuse that quad, so stage, blend and
 * texture settings stay in force from one draw to the next. Textures take a detour through image
 * files in the scratch folder, which TearDown() deletes.
 */
#include "DeviceScene.h"

#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace gfx_test {

// Alpha sits in the top byte of the word but last in Rgba: 0x80FF0000 becomes r 255, g 0, b 0, a
// 128.
Rgba fromWord(std::uint32_t argb) {
    return {static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
            static_cast<double>(argb & 0xFF), static_cast<double>(argb >> 24)};
}

std::string deviceParamName(const ::testing::TestParamInfo<testing_support::DeviceKind>& info) {
    return testing_support::deviceName(info.param);
}

void DeviceScene::SetUp() {
    // A failed ASSERT returns from this function only, so a derived SetUp() has to check
    // HasFatalFailure() before it uses the device.
    ASSERT_TRUE(rig.ok()) << rig.error();
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path().string() + "/tessary-gfx-" + std::to_string(getpid());
    std::filesystem::create_directories(folder_);
    // 128 bytes hold four vertices of 32 bytes, the stride setColors() binds.
    ASSERT_EQ(device().createVertexBuffer(128, gfx::usage::WriteOnly, gfx::fvf::Brush, &brush), gfx::Ok);
    setColor(0xFFFFFFFF);
}

void DeviceScene::TearDown() {
    // gtest calls TearDown() even after a fatal failure in SetUp(), when the folder may not have
    // been named yet.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

void DeviceScene::setColors(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                        std::uint32_t bottomRight) {
    // Texture v runs down while y runs up, which keeps the image upright. Both coordinate pairs of
    // a vertex hold the same corner.
    const gfx::Vertex v[4] = {{-1.0f, 1.0f, 0.0f, topLeft, 0.0f, 0.0f, 0.0f, 0.0f},
                              {1.0f, 1.0f, 0.0f, topRight, 1.0f, 0.0f, 1.0f, 0.0f},
                              {-1.0f, -1.0f, 0.0f, bottomLeft, 0.0f, 1.0f, 0.0f, 1.0f},
                              {1.0f, -1.0f, 0.0f, bottomRight, 1.0f, 1.0f, 1.0f, 1.0f}};
    void* data = nullptr;
    ASSERT_EQ(device().lock(brush, &data), gfx::Ok);
    std::memcpy(data, v, sizeof v);
    ASSERT_EQ(device().unlock(brush), gfx::Ok);
    ASSERT_EQ(device().setStreamSource(0, brush, 0, 32), gfx::Ok);
    ASSERT_EQ(device().setFvf(gfx::fvf::Brush), gfx::Ok);
}

void DeviceScene::drawQuad(const gfx::Matrix& world) {
    ASSERT_EQ(device().setTransform(gfx::TransformType::World, world), gfx::Ok);
    ASSERT_EQ(device().drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2), gfx::Ok);
}

// The quad is 2 units wide and high, hence half the size as scale, followed by a move to the
// centre. For (-1, 0, 1, 1) the scale is (1, 0.5) and the centre (0, 0.5), so y runs from 0 to 1.
void DeviceScene::drawRect(float x0, float y0, float x1, float y1) {
    drawQuad(gfx::multiply(gfx::scalingMatrix((x1 - x0) / 2, (y1 - y0) / 2, 1),
                           gfx::translationMatrix((x0 + x1) / 2, (y0 + y1) / 2, 0)));
}

// `rgba` must hold width * height * 4 bytes, because the writers get no length. Failures are
// reported with EXPECT, since ASSERT needs a function returning void.
gfx::TextureId DeviceScene::makeTexture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba,
                                    const char* extension) {
    // The counter gives each texture of a test its own file name.
    const std::string path = scratch("texture" + std::to_string(files_++) + "." + extension);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int written = std::strcmp(extension, "tga") == 0
                            ? stbi_write_tga(path.c_str(), w, h, 4, rgba.data())
                            : stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
    EXPECT_NE(written, 0) << path;
    gfx::TextureId texture = gfx::TextureId::None;
    EXPECT_EQ(device().createTextureFromFile(path.c_str(), &texture), gfx::Ok) << path;
    return texture;
}

gfx::TextureId DeviceScene::solidTexture(std::uint32_t argb) {
    std::vector<std::uint8_t> rgba;
    // Four equal pixels fill the 2 x 2 image, with the bytes reordered from ARGB to RGBA:
    // 0x80FFFFFF is stored as FF FF FF 80.
    for (int i = 0; i < 4; ++i) {
        rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
        rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
        rgba.push_back(static_cast<std::uint8_t>(argb));
        rgba.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    return makeTexture(2, 2, rgba);
}

// Sets the colour operation only; the stage's alpha operation keeps its state.
void DeviceScene::setStage0(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    ASSERT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorOp, op), gfx::Ok);
    ASSERT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorArg1, arg1), gfx::Ok);
    ASSERT_EQ(device().setTextureStageState(0, gfx::TextureStageState::ColorArg2, arg2), gfx::Ok);
}

void DeviceScene::setBlend(bool on, std::uint32_t src, std::uint32_t dest) {
    ASSERT_EQ(device().setRenderState(gfx::RenderState::AlphaBlendEnable, on ? 1u : 0u), gfx::Ok);
    ASSERT_EQ(device().setRenderState(gfx::RenderState::SrcBlend, src), gfx::Ok);
    ASSERT_EQ(device().setRenderState(gfx::RenderState::DestBlend, dest), gfx::Ok);
}

::testing::AssertionResult near(std::uint32_t actual, const Rgba& expected, double tolerance) {
    const Rgba a = fromWord(actual);
    // The worst channel decides, alpha included, and a difference equal to the tolerance still
    // passes: green 64 against 66 is accepted at 2.0.
    const double d = std::max({std::fabs(a.r - expected.r), std::fabs(a.g - expected.g),
                               std::fabs(a.b - expected.b), std::fabs(a.a - expected.a)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "pixel 0x%08X (r %g g %g b %g a %g), expected r %.1f g %.1f b %.1f a %.1f",
                  actual, a.r, a.g, a.b, a.a, expected.r, expected.g, expected.b, expected.a);
    return ::testing::AssertionFailure() << text;
}

}  // namespace gfx_test
