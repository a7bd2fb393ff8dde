// Which device draws: auto takes the CPU device where OpenGL runs on the CPU, and each choice gets the window
// its device needs.

#include <gtest/gtest.h>

#include <cstdlib>

#include "display/Display.h"
#include "display/RendererChoice.h"
#include "gfx/GlDriver.h"

namespace {

TEST(RendererChoice, AutoTakesTheCpuDeviceWhereGlRunsOnTheCpu) {
    EXPECT_EQ(display::autoRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"), display::RendererKind::Cpu);
    EXPECT_EQ(display::autoRenderer("softpipe"), display::RendererKind::Cpu);
    EXPECT_EQ(display::autoRenderer("Mesa X11 swrast"), display::RendererKind::Cpu);
    EXPECT_EQ(display::autoRenderer(""), display::RendererKind::Cpu) << "no GL at all";
    // This name contains "LLVM" as well, yet a GPU does the drawing, so matching on that word
    // would choose wrongly.
    EXPECT_EQ(display::autoRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"), display::RendererKind::Gl);
    EXPECT_EQ(display::autoRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), display::RendererKind::Gl);
}

TEST(RendererChoice, EachChoiceGetsTheWindowItsDeviceNeeds) {
    // The final 0 keeps a video driver already chosen in the environment. SDL reads the variable
    // when video starts, so it has to be set before the probe.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowOptions options;
    options.title = "choice";
    options.hidden = true;
    options.width = 64;
    options.height = 48;
    std::string error;
    const std::string gl = display::probeGlRenderer(&error);
    ASSERT_FALSE(gl.empty()) << error;  // llvmpipe at least, where there is no GPU
    for (display::RendererKind choice : {display::RendererKind::Gl, display::RendererKind::Cpu, display::RendererKind::Auto}) {
        display::RendererSetup setup;
        ASSERT_TRUE(display::makeRenderer(choice, options, &setup, &error)) << error;
        // Auto is expected to follow the probed name, so the result depends on the machine: with
        // llvmpipe it is Cpu, and the window must then have no OpenGL.
        const display::RendererKind expected = choice == display::RendererKind::Auto ? display::autoRenderer(gl) : choice;
        EXPECT_EQ(setup.kind, expected);
        EXPECT_EQ(setup.window->hasOpenGl(), expected == display::RendererKind::Gl);
        // A prefix check again; what follows "gl " or "cpu x" varies by machine.
        EXPECT_EQ(setup.label.rfind(expected == display::RendererKind::Gl ? "gl " : "cpu x", 0), 0u) << setup.label;
        ASSERT_TRUE(setup.driver);
        // The driver makes a working device on that window.
        display::Display::attachDriver(std::move(setup.driver));
        display::initDisplay(gfx::kScreenMode);
        EXPECT_TRUE(display::Display::hasDevice()) ;
        display::beginFrame();
        display::endFrame();
        // Released while this pass's setup is still in scope, so the device goes before it and the
        // next choice starts without one.
        display::releaseDisplay();
    }
    EXPECT_NE(display::describeRenderer(display::RendererKind::Cpu).find("cpu, "), std::string::npos);
}

}  // namespace
