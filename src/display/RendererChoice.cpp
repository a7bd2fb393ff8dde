/*
 * Decides between the GL and the CPU device, then builds the window and driver that belong
 * together. The automatic choice and the descriptions rest on the same probe and the same decision
 * function, so what is described matches what would be picked. Setting up a run ends with a filled
 * RendererSetup, whose driver is ready to be attached to the display.
 */
#include "display/RendererChoice.h"

#include "gfx/GlDriver.h"
#include "gfx/SoftDriver.h"
#include "raster/Renderer.h"

namespace display {

const char* rendererName(RendererKind kind) {
    switch (kind) {
        case RendererKind::Gl: return "gl";
        case RendererKind::Cpu: return "cpu";
        default: return "auto";
    }
}

std::string probeGlRenderer(std::string* error) {
    platform::WindowOptions probe;
    probe.title = "probe";
    probe.hidden = true;
    probe.width = probe.height = 16;
    std::unique_ptr<platform::Window> window = platform::Window::create(probe, error);
    // The name is read while the probe window, and with it the GL context, still exists; the
    // window closes on return.
    return window ? gfx::GlDriver::currentRenderer() : std::string();
}

RendererKind autoRenderer(const std::string& glRenderer) {
    // An empty name and a software renderer both lead to Cpu; any other name gives Gl.
    return glRenderer.empty() || gfx::GlDriver::isSoftwareRenderer(glRenderer) ? RendererKind::Cpu : RendererKind::Gl;
}

unsigned availableCpus() { return raster::Renderer::availableCpus(); }

namespace {

std::string cpuDescription() {
    const unsigned threads = raster::Renderer::availableCpus();
    return "cpu, " + std::to_string(threads) + (threads == 1 ? " thread, " : " threads, ") +
           raster::simdName(raster::bestSimd());
}

}  // namespace

std::string describeRenderer(RendererKind choice) {
    // Answers before the probe, so describing the CPU choice opens no window.
    if (choice == RendererKind::Cpu) return cpuDescription();
    std::string error;
    const std::string gl = probeGlRenderer(&error);
    if (choice == RendererKind::Gl) return gl.empty() ? "gl (no OpenGL here: " + error + ")" : "gl, " + gl;
    if (gl.empty()) return cpuDescription() + " (no OpenGL here: " + error + ")";
    if (autoRenderer(gl) == RendererKind::Cpu) return cpuDescription() + " (OpenGL here is " + gl + ", on the CPU)";
    return "gl, " + gl;
}

bool makeRenderer(RendererKind choice, const platform::WindowOptions& options, RendererSetup* out, std::string* error,
                  unsigned cpuThreads) {
    RendererKind kind = choice;
    if (kind == RendererKind::Auto) {
        // The probe's reason is dropped: a machine without GL is no error for Auto, it just means
        // Cpu.
        std::string ignored;
        kind = autoRenderer(probeGlRenderer(&ignored));
    }
    platform::WindowOptions windowOptions = options;
    // Has to be settled before the window is created, since the GL driver needs a context and the
    // CPU one does not.
    windowOptions.openGl = kind == RendererKind::Gl;
    std::unique_ptr<platform::Window> window = platform::Window::create(windowOptions, error);
    if (!window) return false;
    out->kind = kind;
    if (kind == RendererKind::Gl) {
        auto driver = std::make_unique<gfx::GlDriver>(window->sdl());
        const std::string name = gfx::GlDriver::currentRenderer();
        // With no space in the name, find gives npos and substr keeps it whole; "llvmpipe (LLVM)"
        // becomes "gl llvmpipe".
        out->label = "gl " + name.substr(0, name.find(' '));
        out->driver = std::move(driver);
    } else {
        gfx::SoftDeviceOptions cpu;
        cpu.threads = cpuThreads;
        auto driver = std::make_unique<gfx::SoftDriver>(window->sdl(), cpu);
        // The label resolves 0 to the real count: on 8 available CPUs, 0 reads "cpu x8" and 3
        // reads "cpu x3".
        out->label = "cpu x" + std::to_string(cpuThreads > 0 ? cpuThreads : raster::Renderer::availableCpus());
        out->driver = std::move(driver);
    }
    // Moving the pointer leaves the window object where it is, so the SDL handle given to the
    // driver stays good.
    out->window = std::move(window);
    return true;
}

}  // namespace display
