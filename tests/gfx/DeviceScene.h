#pragma once
// A small scene kit for the device tests, on either device: the real device behind the display, one
// brush-shaped vertex buffer, textures made from pixel lists through real image files, and colour arithmetic
// for expected values. Tests that run on both devices derive from DeviceTest (parameterised by the device).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GlDevice.h"
#include "support/DeviceDisplay.h"
#include "support/GlContext.h"

namespace gfx_test {

struct Rgba {
    double r, g, b, a;  // 0..255
};

Rgba fromWord(std::uint32_t argb);

// A fixture holding a display on one device, a brush vertex buffer (strip order top-left, top-right,
// bottom-left, bottom-right, spanning -1..1, texture upright) and a scratch folder for image files.
class DeviceScene : public ::testing::Test {
protected:
    explicit DeviceScene(testing_support::DeviceKind kind, int windowWidth = 1024, int windowHeight = 768)
        : rig(kind, windowWidth, windowHeight) {}
    void SetUp() override;
    void TearDown() override;

    gfx::BatchingDevice& device() { return rig.device(); }
    // Colours the four vertices (strip order) and binds the buffer as stream 0 with the brush format.
    void setColors(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                   std::uint32_t bottomRight);
    void setColor(std::uint32_t color) { setColors(color, color, color, color); }
    // Draws the brush quad with `world` (view and projection as set).
    void drawQuad(const gfx::Matrix& world);
    // A quad covering the normalised rectangle [x0, x1] x [y0, y1] (y up).
    void drawRect(float x0, float y0, float x1, float y1);
    // A texture from RGBA bytes, written as a PNG (or TGA) file and loaded back through the device.
    gfx::TextureId makeTexture(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba,
                               const char* extension = "png");
    gfx::TextureId solidTexture(std::uint32_t argb);
    void setStage0(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2);
    void setBlend(bool on, std::uint32_t src, std::uint32_t dest);
    std::string scratch(const std::string& name) const { return folder_ + "/" + name; }

    testing_support::DeviceDisplay rig;  // the display on the device under test
    gfx::VertexBufferId brush = gfx::VertexBufferId::None;

private:
    std::string folder_;
    int files_ = 0;
};

// A scene on the device given as the test parameter; test names end in /GL or /CPU.
class DeviceTest : public DeviceScene, public ::testing::WithParamInterface<testing_support::DeviceKind> {
protected:
    DeviceTest() : DeviceScene(GetParam()) {}
};
std::string deviceParamName(const ::testing::TestParamInfo<testing_support::DeviceKind>& info);
#define TESSARY_ON_BOTH_DEVICES(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(, Suite,                                                                             \
                             ::testing::Values(testing_support::DeviceKind::Gl, testing_support::DeviceKind::Cpu), \
                             gfx_test::deviceParamName)

// A scene on the GL device, for what only it has (statistics of GL calls).
class GlScene : public DeviceScene {
protected:
    GlScene() : DeviceScene(testing_support::DeviceKind::Gl) {}
    gfx::GlDevice& glDevice() { return *rig.glDevice(); }
};

// Expects every channel of `actual` (0xAARRGGBB) within `tolerance` of `expected`.
::testing::AssertionResult near(std::uint32_t actual, const Rgba& expected, double tolerance = 2.0);

}  // namespace gfx_test
