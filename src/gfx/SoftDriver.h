#pragma once
// `SoftDriver`: makes the `SoftDevice` (the CPU device), which needs no GL context; the window, when there is
// one, only receives the frames. The display mode it reports is the desktop's; without SDL video at all (a
// tool drawing off screen) it reports 1024 x 768 at 60 Hz, since no display is involved.
//
// How it fails: createDevice gives Fail (and keeps the reason in lastError) for a back buffer the device cannot
// have; both vertex-processing kinds are the same here, so a refusal is final.

#include <string>

#include "gfx/Driver.h"
#include "gfx/SoftDevice.h"

struct SDL_Window;

namespace gfx {

class SoftDriver final : public Driver {
public:
    // `window` (may be null: no presentation) is not owned and must outlive the device.
    explicit SoftDriver(SDL_Window* window, SoftDeviceOptions options = {}) : window_(window), options_(options) {}

    Result getAdapterDisplayMode(DisplayMode* out) override;
    Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                        std::unique_ptr<Device>* out) override;

    std::string lastError() const override { return lastError_; }
    // The device made last (not owned; the display owns it), or null.
    SoftDevice* lastDevice() const { return lastDevice_; }

private:
    SDL_Window* window_ = nullptr;
    SoftDeviceOptions options_;
    std::string lastError_;
    SoftDevice* lastDevice_ = nullptr;
};

}  // namespace gfx
