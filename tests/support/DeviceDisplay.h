#pragma once
// Headless rendering for tests on either device: a hidden window on SDL's offscreen driver (with a GL 3.3
// context for the GL device, on Mesa's llvmpipe; without one for the CPU device) and the real device set up
// behind display::Display exactly as the player sets it up (attachDriver + initDisplay 1024 x 768). The
// recording device can stand in for both (no window; it draws nothing, every image reads back black), for
// tests of what all three devices must agree on. Reports are recorded. Everything is torn down, device first,
// when the fixture goes.
//
//   testing_support::DeviceDisplay display(testing_support::DeviceKind::Cpu);
//   ASSERT_TRUE(display.ok()) << display.error();
//   ... draw through display::Display::getDevice() or display.device() ...
//   std::vector<std::uint8_t> frame = display.readBackBuffer();   // BGRA, top row first

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>
#include <memory>

#include "gfx/BatchingDevice.h"
#include "gfx/SoftDevice.h"
#include "platform/Window.h"
#include "support/RecordingReporter.h"

namespace gfx {
class GlDevice;
}

namespace testing_support {

enum class DeviceKind { Gl, Cpu, Recording };
const char* deviceName(DeviceKind kind);  // "GL", "CPU", "Recording"
void PrintTo(DeviceKind kind, std::ostream* out);  // for test parameters

class DeviceDisplay {
public:
    // The window's size only matters to presentation (the back buffer is 1024 x 768 whatever it is).
    explicit DeviceDisplay(DeviceKind kind, int windowWidth = 1024, int windowHeight = 768,
                           const gfx::SoftDeviceOptions& cpu = {});
    ~DeviceDisplay();
    DeviceDisplay(const DeviceDisplay&) = delete;
    DeviceDisplay& operator=(const DeviceDisplay&) = delete;

    // False when no window, context or device could be made; error() then says why.
    bool ok() const { return device_ != nullptr; }
    const std::string& error() const { return error_; }
    DeviceKind kind() const { return kind_; }

    gfx::BatchingDevice& device() { return *device_; }
    // The device as what it is (null when it is the other kind).
    gfx::GlDevice* glDevice();
    gfx::SoftDevice* softDevice();
    platform::Window& window() { return *window_; }
    RecordingReporter& reporter() { return reporter_; }

    // The back buffer's pixels (1024 x 768), BGRA, top row first.
    std::vector<std::uint8_t> readBackBuffer();
    // A texture's pixels (level 0), BGRA, top row first; `width`/`height` receive its size. Empty on failure.
    std::vector<std::uint8_t> readTexture(gfx::TextureId texture, std::uint32_t* width = nullptr,
                                          std::uint32_t* height = nullptr);

private:
    DeviceKind kind_;
    RecordingReporter reporter_;
    std::unique_ptr<platform::Window> window_;
    gfx::BatchingDevice* device_ = nullptr;
    std::string error_;
};

}  // namespace testing_support
