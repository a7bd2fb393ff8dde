#pragma once
// A small scene kit for the GL device tests: the real device behind the display, one brush-shaped vertex buffer,
// textures made from pixel lists through real image files, and colour arithmetic for expected values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GlDevice.h"
#include "support/GlContext.h"

namespace gfx_test {

struct Rgba {
    double r, g, b, a;  // 0..255
};

Rgba fromWord(std::uint32_t argb);

// A fixture holding the GL display, a brush vertex buffer (strip order top-left, top-right, bottom-left,
// bottom-right, spanning -1..1, texture upright) and a scratch folder for image files.
class GlScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    gfx::GlDevice& device() { return gl.device(); }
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

    testing_support::GlDisplay gl;
    gfx::VertexBufferId brush = gfx::VertexBufferId::None;

private:
    std::string folder_;
    int files_ = 0;
};

// Expects every channel of `actual` (0xAARRGGBB) within `tolerance` of `expected`.
::testing::AssertionResult near(std::uint32_t actual, const Rgba& expected, double tolerance = 2.0);

}  // namespace gfx_test
