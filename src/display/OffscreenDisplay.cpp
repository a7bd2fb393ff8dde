/*
 * Sets up a hidden window, a GL driver on it and the shared display in that order, stopping at the
 * first step that leaves nothing to build on, and takes them down in reverse.
 */
#include "display/OffscreenDisplay.h"

#include <cstdlib>

#include "display/Display.h"
#include "gfx/GlDriver.h"

namespace display {

OffscreenDisplay::OffscreenDisplay(const std::string& title) {
    // Must run before the window is created; the final 0 keeps a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowOptions options;
    options.title = title;
    options.hidden = true;
    options.width = static_cast<int>(gfx::kScreenMode.width);
    options.height = static_cast<int>(gfx::kScreenMode.height);
    window_ = platform::Window::create(options, &error_);
    if (!window_) {
        error_ = "no window: " + error_;
        return;
    }
    Display::attachDriver(std::make_unique<gfx::GlDriver>(window_->sdl()));
    initDisplay(gfx::kScreenMode);
    // The outcome is judged by hasDevice because initDisplay can return Ok without a device.
    if (Display::hasDevice()) {
        device_ = Display::getDevice();
    } else {
        error_ = "no graphics device";
    }
}

OffscreenDisplay::~OffscreenDisplay() {
    // Without a window no driver was attached here, so the shared display is left alone.
    if (window_) releaseDisplay();
    window_.reset();
}

}  // namespace display
