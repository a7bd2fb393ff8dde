#pragma once
// Headless rendering for tests on the GL device: a hidden window on SDL's offscreen driver (EGL pbuffer, Mesa
// llvmpipe) with its GL 3.3 context, and the real `GlDevice` set up behind display::Display exactly as the
// player sets it up (DeviceDisplay does it for either device). And small helpers for pixels and images.
//
//   testing_support::GlDisplay gl;
//   ASSERT_TRUE(gl.ok()) << gl.error();
//   ... draw through display::Display::getDevice() or gl.device() ...
//   std::vector<std::uint8_t> frame = gl.readBackBuffer();   // BGRA, top row first
//   testing_support::writePng("/tmp/frame.png", frame, 1024, 768);

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GlDevice.h"
#include "support/DeviceDisplay.h"

namespace testing_support {

// The GL device behind the display (see DeviceDisplay), for tests of the GL device itself.
class GlDisplay : public DeviceDisplay {
public:
    explicit GlDisplay(int windowWidth = 1024, int windowHeight = 768)
        : DeviceDisplay(DeviceKind::Gl, windowWidth, windowHeight) {}
    gfx::GlDevice& device() { return *glDevice(); }
};

// A 64 x 64 texture of one colour (for stamps that are plain squares of the brush colour, or a flat paper).
// None when the device refuses it.
gfx::TextureId solidTexture(gfx::Device& device, gfx::ColorWord color);

// One pixel of a BGRA image as the colour word 0xAARRGGBB.
std::uint32_t pixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t x, std::uint32_t y);
// Writes BGRA pixels (top row first) as a PNG. False when the file cannot be written.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& bgra, std::uint32_t width,
              std::uint32_t height);

}  // namespace testing_support
