// Which device draws: auto takes the CPU device where OpenGL runs on the CPU, and each choice gets the window
// its device needs.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/RendererChoice.h"
#include "display/Display.h"
#include "gfx/GlDriver.h"

namespace {

// The names are plain text handed straight to autoRenderer, so neither a window nor a GPU is
// needed here.
TEST(RendererChoice, AutoTakesTheCpuDeviceWhereGlRunsOnTheCpu) {
    EXPECT_EQ(app::autoRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"), app::RendererKind::Cpu);
    EXPECT_EQ(app::autoRenderer("softpipe"), app::RendererKind::Cpu);
    EXPECT_EQ(app::autoRenderer("Mesa X11 swrast"), app::RendererKind::Cpu);
    EXPECT_EQ(app::autoRenderer(""), app::RendererKind::Cpu) << "no GL at all";
    // This GPU's name also holds "LLVM", as llvmpipe's does, so a match on that word alone would
    // wrongly give Cpu.
    EXPECT_EQ(app::autoRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"), app::RendererKind::Gl);
    EXPECT_EQ(app::autoRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), app::RendererKind::Gl);
}

TEST(RendererChoice, EachChoiceGetsTheWindowItsDeviceNeeds) {
    // Set before the probe, as SDL reads the variable when its video part starts; the last
    // argument, 0, keeps a driver already named in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowOptions options;
    options.title = "choice";
    options.hidden = true;
    std::string error;
    const std::string gl = app::probeGlRenderer(&error);
    ASSERT_FALSE(gl.empty()) << error;  // llvmpipe at least, where there is no GPU
    for (app::RendererKind choice : {app::RendererKind::Gl, app::RendererKind::Cpu, app::RendererKind::Auto}) {
        app::RendererSetup setup;
        ASSERT_TRUE(app::makeRenderer(choice, options, &setup, &error)) << error;
        // Auto is held to autoRenderer's answer for the name just probed: Cpu where that is
        // llvmpipe, Gl on a GPU.
        const app::RendererKind expected = choice == app::RendererKind::Auto ? app::autoRenderer(gl) : choice;
        EXPECT_EQ(setup.kind, expected);
        EXPECT_EQ(setup.window->hasOpenGl(), expected == app::RendererKind::Gl);
        EXPECT_EQ(setup.label.rfind(expected == app::RendererKind::Gl ? "gl " : "cpu x", 0), 0u) << setup.label;
        ASSERT_TRUE(setup.driver);
        // The driver makes a working device on that window.
        display::Display::attachDriver(std::move(setup.driver));
        display::initDisplay(gfx::DisplayMode{1024, 768, 0, gfx::Format::A8R8G8B8});
        EXPECT_TRUE(display::Display::hasDevice()) << *setup.driverError;
        display::beginFrame();
        display::endFrame();
        // Each round gives its display back while setup is still in scope, so the next choice
        // starts without this round's device.
        display::releaseDisplay();
    }
    EXPECT_NE(app::describeRenderer(app::RendererKind::Cpu).find("cpu, "), std::string::npos);
}

}  // namespace
