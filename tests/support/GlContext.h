#pragma once
// Headless rendering for tests: a hidden window on SDL's offscreen driver (EGL pbuffer, Mesa llvmpipe) with
// its GL 3.3 context, and the real `GlDevice` set up behind display::Display exactly as the player sets it up
// (attachDriver + initDisplay 1024 x 768). Reports are recorded. Everything is torn down, device first, when the
// fixture goes.
//
//   testing_support::GlDisplay gl;
//   ASSERT_TRUE(gl.ok()) << gl.error();
//   ... draw through display::Display::getDevice() or gl.device() ...
//   std::vector<std::uint8_t> frame = gl.readBackBuffer();   // BGRA, top row first
//   testing_support::writePng("/tmp/frame.png", frame, 1024, 768);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GlDevice.h"
#include "platform/Window.h"
#include "support/RecordingReporter.h"

namespace testing_support {

class GlDisplay {
public:
    // The window's size only matters to presentation (the back buffer is 1024 x 768 whatever it is).
    explicit GlDisplay(int windowWidth = 1024, int windowHeight = 768);
    ~GlDisplay();
    GlDisplay(const GlDisplay&) = delete;
    GlDisplay& operator=(const GlDisplay&) = delete;

    // False when no window, context or device could be made; error() then says why.
    bool ok() const { return device_ != nullptr; }
    const std::string& error() const { return error_; }

    gfx::GlDevice& device() { return *device_; }
    platform::Window& window() { return *window_; }
    RecordingReporter& reporter() { return reporter_; }

    // The back buffer's pixels (1024 x 768), BGRA, top row first.
    std::vector<std::uint8_t> readBackBuffer();
    // A texture's pixels (level 0), BGRA, top row first; `width`/`height` receive its size. Empty on failure.
    std::vector<std::uint8_t> readTexture(gfx::TextureId texture, std::uint32_t* width = nullptr,
                                          std::uint32_t* height = nullptr);

private:
    RecordingReporter reporter_;
    std::unique_ptr<platform::Window> window_;
    gfx::GlDevice* device_ = nullptr;
    std::string error_;
};

// A hidden window with its GL context on SDL's offscreen driver, for tests that set up their own device (the
// player session does). Null, with the reason in `error`, when it cannot be made.
std::unique_ptr<platform::Window> hiddenWindow(std::string* error, int width = 1024, int height = 768);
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
