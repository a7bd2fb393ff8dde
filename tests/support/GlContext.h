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

// A hidden window on SDL's offscreen driver, with a GL context unless `openGl` is false (the CPU device draws
// into the window's surface), for tests that set up their own device (the player session does). Null, with the
// reason in `error`, when it cannot be made.
std::unique_ptr<platform::Window> hiddenWindow(std::string* error, int width = 1024, int height = 768,
                                               bool openGl = true);
// The back buffer's pixels, BGRA, top row first; empty on failure.
std::vector<std::uint8_t> readBackBuffer(gfx::Device& device);
// A texture's pixels (level 0), BGRA, top row first; `width`/`height` receive its size. Empty on failure.
std::vector<std::uint8_t> readTexture(gfx::Device& device, gfx::TextureId texture, std::uint32_t* width = nullptr,
                                      std::uint32_t* height = nullptr);

// A 64 x 64 texture of one colour (for stamps that are plain squares of the brush colour, or a flat paper).
// None when the device refuses it.
gfx::TextureId solidTexture(gfx::Device& device, gfx::ColorWord color);

// One pixel of a BGRA image as the colour word 0xAARRGGBB.
std::uint32_t pixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t x, std::uint32_t y);
// Writes BGRA pixels (top row first) as a PNG. False when the file cannot be written.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& bgra, std::uint32_t width,
              std::uint32_t height);

}  // namespace testing_support
