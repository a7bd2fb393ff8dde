/*
 * Builds the display stack a test draws through and takes it down again. The constructor makes a
 * hidden window unless the kind is Recording, hands a matching driver to the global display, and
 * keeps a plain pointer to the device that results. A failed step leaves that pointer null with
 * the reason in the error text, and the pixel readers then return empty vectors.
 */
#include "support/DeviceDisplay.h"

#include "display/Display.h"
#include "gfx/GlDevice.h"
#include "gfx/GlDriver.h"
#include "gfx/RecordingDevice.h"
#include "gfx/ReadBack.h"
#include "gfx/SoftDriver.h"
#include "platform/QuitRequest.h"
#include "support/GlContext.h"

#include <type_traits>

namespace testing_support {

namespace {

// Gives the display the driver and makes the device as the player does; the device, or null and why.
template <class Driver>
gfx::BatchingDevice* attach(std::unique_ptr<Driver> driver, std::string* error) {
    // Ownership moves to the display on the next line, so this pointer is kept to ask the driver
    // for its error or its device afterwards.
    Driver* raw = driver.get();
    display::Display::attachDriver(std::move(driver));
    display::initDisplay(gfx::kScreenMode);
    if (!display::Display::hasDevice()) {
        *error = "no device: " + raw->lastError();
        return nullptr;
    }
    // The recording driver has `lastDevice` as a data member, the others as a function. `if
    // constexpr` drops the branch that would not compile for the driver at hand.
    if constexpr (std::is_same_v<Driver, gfx::RecordingDriver>) {
        return raw->lastDevice;
    } else {
        return raw->lastDevice();
    }
}

}  // namespace

const char* deviceName(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Gl: return "GL";
    case DeviceKind::Cpu: return "CPU";
    default: return "Recording";
    }
}

void PrintTo(DeviceKind kind, std::ostream* out) { *out << deviceName(kind); }

DeviceDisplay::DeviceDisplay(DeviceKind kind, int windowWidth, int windowHeight, const gfx::SoftDeviceOptions& cpu)
    : kind_(kind) {
    // No window is made on this path, so window() must not be called for this kind.
    if (kind == DeviceKind::Recording) {
        device_ = attach(std::make_unique<gfx::RecordingDriver>(), &error_);
        reporter_.clear();
        platform::clearQuitRequest();
        return;
    }
    window_ = hiddenWindow(&error_, windowWidth, windowHeight, kind == DeviceKind::Gl);
    if (!window_) return;
    device_ = kind == DeviceKind::Gl ? attach(std::make_unique<gfx::GlDriver>(window_->sdl()), &error_)
                                     : attach(std::make_unique<gfx::SoftDriver>(window_->sdl(), cpu), &error_);
    if (!device_) return;
    // Drops what was reported during set-up, so a test sees only its own reports. The early
    // returns above keep them.
    reporter_.clear();
    platform::clearQuitRequest();
}

DeviceDisplay::~DeviceDisplay() {
    // The device goes first (the GL device's objects while the window's context is still current).
    display::releaseDisplay();
    window_.reset();
    platform::clearQuitRequest();
}

// The kind is checked first because static_cast does not verify a downcast; a null device stays
// null.
gfx::GlDevice* DeviceDisplay::glDevice() { return kind_ == DeviceKind::Gl ? static_cast<gfx::GlDevice*>(device_) : nullptr; }

gfx::SoftDevice* DeviceDisplay::softDevice() {
    return kind_ == DeviceKind::Cpu ? static_cast<gfx::SoftDevice*>(device_) : nullptr;
}

std::vector<std::uint8_t> DeviceDisplay::readBackBuffer() {
    return device_ ? gfx::readBackBufferPixels(*device_) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> DeviceDisplay::readTexture(gfx::TextureId texture, std::uint32_t* width,
                                                     std::uint32_t* height) {
    return device_ ? gfx::readTexturePixels(*device_, texture, width, height) : std::vector<std::uint8_t>();
}

}  // namespace testing_support
