// The SDL window and its GL context, on the offscreen driver.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/Window.h"

namespace {

TEST(Window, OpensAHiddenWindowWithACurrentCoreContext) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    platform::WindowOptions options;
    options.title = "Zalte";
    options.hidden = true;
    options.width = 640;
    options.height = 480;
    std::unique_ptr<platform::Window> window = platform::Window::create(options, &error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_NE(window->sdl(), nullptr);
    EXPECT_EQ(window->drawableSize().width, 640);
    EXPECT_EQ(window->drawableSize().height, 480);
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_FALSE(epoxy_is_desktop_gl() == 0);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    window.reset();
    // A second window after the first is gone works as well (the player makes one; tests make many).
    window = platform::Window::create(options, &error);
    EXPECT_NE(window, nullptr) << error;
}

TEST(Window, FailureNamesTheStepAndSdlsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the video driver is chosen once per process.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            std::string error;
            platform::WindowOptions options;
            options.hidden = true;
            const bool made = platform::Window::create(options, &error) != nullptr;
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(made ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "SDL video initialisation failed: .+");
}

}  // namespace
