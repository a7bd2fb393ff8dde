#pragma once
// The object that makes the device: it knows the display adapter and creates the one `Device` of the run.
// `GlDriver` makes a `GlDevice` on the platform window's GL context; `SoftDriver` makes a `SoftDevice`, which
// needs no GL context and presents into the window's surface; `RecordingDriver` (tests) makes a
// `RecordingDevice` and can refuse either kind of creation.

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/Device.h"

namespace gfx {

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    Format format = Format::A8R8G8B8;
};

// The player's screen: the back buffer it always asks for. Also the size of its window when not fullscreen,
// of a capture's frames, and what a driver without a display behind it reports as the desktop (at 60 Hz).
inline constexpr DisplayMode kScreenMode{1024, 768, 0, Format::A8R8G8B8};

enum class VertexProcessing : std::uint32_t { Software = 0x20, Hardware = 0x40 };

struct PresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::A8R8G8B8;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t multiSampleQuality = 0;
    std::uint32_t swapEffect = 0;  // 3: copy
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::D24S8;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRate = 0;
    std::uint32_t presentationInterval = 0;  // 1: one present per display refresh
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual Result getAdapterDisplayMode(DisplayMode* out) = 0;
    virtual Result createDevice(VertexProcessing processing, const PresentParameters& parameters,
                                std::unique_ptr<Device>* out) = 0;
    // Why the last failing call failed, in a few words (empty when the driver cannot tell).
    virtual std::string lastError() const { return {}; }
};

}  // namespace gfx
