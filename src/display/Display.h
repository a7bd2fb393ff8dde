#pragma once
// display — the one device of the run, its base state, and the frame's begin and end.
//
// What it is for: `initDisplay` makes the device through the driver (hardware vertex processing, then a
// silent retry with software processing) and puts it into the base state that every later drawing relies on:
// lighting off, depth test and writes on, culling off, stage 0 = texture x diffuse, linear filtering on
// samplers 0 and 1, blending ONE/ONE (but off), identity transforms. `beginFrame` makes the back buffer the
// target, clears it and opens the scene; `endFrame` closes the scene and presents.
//
// What it does not do: reset or re-create a lost device, choose modes (the player always asks for 1024 x 768),
// or draw anything itself.
//
// How it fails: failures are reported with the assertion report and the program goes on (see each function).
// `initDisplay` hands the device it made to its caller, who hands it on to whatever draws; within the display
// `Display::getDevice()` looks it up, and when there is none it shows the device guard ("Direct3D device not
// initialized.", captioned "Display") and returns null.
//
// Ownership: the display owns the driver and the device; `releaseDisplay` gives back the device, then the driver.
// Everything made on the device must be gone before then.

#include <cstdint>
#include <memory>

#include "gfx/Device.h"
#include "gfx/Driver.h"

namespace display {

class Display {
public:
    // Gives the display the driver that will make the device (done by the shell before initDisplay).
    static void attachDriver(std::unique_ptr<gfx::Driver> driver);
    // The device, after the guard: null (and the guard box shown) when there is none.
    static gfx::Device* getDevice();
    // True when a device exists; shows nothing.
    static bool hasDevice();
    static gfx::Driver* driver();
    static std::uint32_t screenWidth();
    static std::uint32_t screenHeight();
};

// Makes the device and sets the base state. Returns Ok, or the failing call's result: the display-mode query's
// (no device made, no report), or the depth-enable state's (the rest of the base state is not set). Both
// device creations failing is reported; the result is then Ok but there is no device (see hasDevice).
// `device`, when given, receives the device made (null when there is none).
gfx::Result initDisplay(const gfx::DisplayMode& mode, gfx::Device** device = nullptr);
// Back buffer as target, clear to transparent black, begin the scene (only if the clear succeeded).
void beginFrame();
// End the scene and, only if that succeeded, present.
void endFrame();
// Releases the device, then the driver. Safe to call twice.
void releaseDisplay();

}  // namespace display
