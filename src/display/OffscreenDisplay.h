#pragma once
// The player's display without a screen, for the tools that draw exactly as the player does: a hidden window on
// SDL's offscreen video driver (unless another driver was asked for), its GL context, and the GL device set up
// behind display::Display as the player sets it up (1024 x 768 back buffer). Everything made on the device must
// go before the OffscreenDisplay does; it releases the display, then the window.
//
// How it fails: ok() is false and error() says why (no window, no context, no device).

#include <memory>
#include <string>

#include "gfx/Device.h"
#include "platform/Window.h"

namespace display {

class OffscreenDisplay {
public:
    explicit OffscreenDisplay(const std::string& title);
    ~OffscreenDisplay();
    OffscreenDisplay(const OffscreenDisplay&) = delete;
    OffscreenDisplay& operator=(const OffscreenDisplay&) = delete;

    bool ok() const { return device_ != nullptr; }
    const std::string& error() const { return error_; }
    gfx::Device& device() { return *device_; }

private:
    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr;
    std::string error_;
};

}  // namespace display
