#include "support/DeviceDisplay.h"

#include <SDL.h>

#include <cstdlib>

#include "display/Display.h"
#include "gfx/GlDevice.h"
#include "gfx/GlDriver.h"
#include "gfx/SoftDriver.h"
#include "platform/QuitRequest.h"

namespace testing_support {

namespace {

// Gives the display the driver and makes the device as the player does; the device, or null and why.
template <class Driver>
gfx::BatchingDevice* attach(std::unique_ptr<Driver> driver, std::string* error) {
    Driver* raw = driver.get();
    display::Display::attachDriver(std::move(driver));
    display::initDisplay(gfx::DisplayMode{1024, 768, 0, gfx::Format::A8R8G8B8});
    if (!display::Display::hasDevice()) {
        *error = "no device: " + raw->lastError();
        return nullptr;
    }
    return raw->lastDevice();
}

}  // namespace

const char* deviceName(DeviceKind kind) { return kind == DeviceKind::Gl ? "GL" : "CPU"; }

void PrintTo(DeviceKind kind, std::ostream* out) { *out << deviceName(kind); }

DeviceDisplay::DeviceDisplay(DeviceKind kind, int windowWidth, int windowHeight, const gfx::SoftDeviceOptions& cpu)
    : kind_(kind) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // CTest sets it; a test run by hand may not
    // The video subsystem (and with it Mesa's driver) stays loaded for the whole test program: unloading it
    // after each test would leave the leak checker unable to name the GL libraries' own allocations, and
    // loading it again costs time.
    static const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoUp) {
        error_ = std::string("SDL video initialisation failed: ") + SDL_GetError();
        return;
    }
    platform::WindowOptions options;
    options.title = "test";
    options.hidden = true;
    options.width = windowWidth;
    options.height = windowHeight;
    options.openGl = kind == DeviceKind::Gl;
    window_ = platform::Window::create(options, &error_);
    if (!window_) return;
    device_ = kind == DeviceKind::Gl ? attach(std::make_unique<gfx::GlDriver>(window_->sdl()), &error_)
                                     : attach(std::make_unique<gfx::SoftDriver>(window_->sdl(), cpu), &error_);
    if (!device_) return;
    reporter_.clear();
    platform::clearQuitRequest();
}

DeviceDisplay::~DeviceDisplay() {
    // The device goes first (the GL device's objects while the window's context is still current).
    display::releaseDisplay();
    window_.reset();
    platform::clearQuitRequest();
}

gfx::GlDevice* DeviceDisplay::glDevice() { return kind_ == DeviceKind::Gl ? static_cast<gfx::GlDevice*>(device_) : nullptr; }

gfx::SoftDevice* DeviceDisplay::softDevice() {
    return kind_ == DeviceKind::Cpu ? static_cast<gfx::SoftDevice*>(device_) : nullptr;
}

std::vector<std::uint8_t> DeviceDisplay::readBackBuffer() {
    std::vector<std::uint8_t> pixels;
    gfx::SurfaceId back = gfx::SurfaceId::None;
    if (!device_ || gfx::failed(device_->getBackBuffer(&back))) return pixels;
    gfx::SurfaceDesc desc;
    if (gfx::succeeded(device_->getSurfaceDesc(back, &desc))) {
        pixels.resize(std::size_t{desc.width} * desc.height * 4);
        if (gfx::failed(device_->readPixels(back, pixels.data()))) pixels.clear();
    }
    device_->release(back);
    return pixels;
}

std::vector<std::uint8_t> DeviceDisplay::readTexture(gfx::TextureId texture, std::uint32_t* width,
                                                     std::uint32_t* height) {
    std::vector<std::uint8_t> pixels;
    gfx::SurfaceId surface = gfx::SurfaceId::None;
    if (!device_ || gfx::failed(device_->getSurfaceLevel(texture, 0, &surface))) return pixels;
    gfx::SurfaceDesc desc;
    if (gfx::succeeded(device_->getSurfaceDesc(surface, &desc))) {
        pixels.resize(std::size_t{desc.width} * desc.height * 4);
        if (gfx::failed(device_->readPixels(surface, pixels.data()))) pixels.clear();
        if (width) *width = desc.width;
        if (height) *height = desc.height;
    }
    device_->release(surface);
    return pixels;
}

}  // namespace testing_support
