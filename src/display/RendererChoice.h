#pragma once
// Which device draws a run, and the window that goes with it (the player's and the capture's `--renderer
// gl|cpu|auto`).
//
// Auto takes the CPU device where OpenGL itself runs on the CPU (GL_RENDERER names llvmpipe, softpipe or
// swrast: our own renderer is faster at our narrow workload) or where no GL context can be made, and the GL
// device on a graphics card. To find out, it opens a small hidden window with a GL context first and closes it.
// The window for the CPU device has no GL context.
//
// How it fails: false with the reason in `error` when the window cannot be opened (the device itself is made
// later, by display::initDisplay through the driver).

#include <memory>
#include <string>

#include "gfx/Driver.h"
#include "platform/Window.h"

namespace display {

// What draws the frames: OpenGL, our own renderer on the CPU, or the one that suits the machine.
enum class RendererKind { Auto, Gl, Cpu };
const char* rendererName(RendererKind kind);  // "auto", "gl", "cpu"

struct RendererSetup {
    RendererKind kind = RendererKind::Auto;  // what was chosen: Gl or Cpu
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Driver> driver;
    // Short, for the heads-up line: "cpu x8" (eight threads) or "gl llvmpipe" (the GL renderer's first word).
    std::string label;
};

// The GL renderer's name, from a hidden probe window; empty (and why, in `error`) when no GL context can be made.
std::string probeGlRenderer(std::string* error);
// What auto takes, given the GL renderer's name (empty: no GL).
RendererKind autoRenderer(const std::string& glRenderer);
// What `choice` draws with on this machine, in words (for --help): "cpu, 8 threads, AVX2 (OpenGL here is
// llvmpipe (...), which runs on the CPU)". Probes GL as auto does.
std::string describeRenderer(RendererKind choice);
// The CPUs this process may run on (the CPU device's threads by default).
unsigned availableCpus();
// Opens the window (with a GL context only for the GL device) and makes the matching driver. `cpuThreads` is how
// many threads the CPU device draws on (0: one per CPU the process may run on).
bool makeRenderer(RendererKind choice, const platform::WindowOptions& options, RendererSetup* out, std::string* error,
                  unsigned cpuThreads = 0);

}  // namespace display
