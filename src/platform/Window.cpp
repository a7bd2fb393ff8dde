#include "platform/Window.h"

#include <SDL.h>

#include <cstring>

// GCC says it builds with AddressSanitizer through a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TESSARY_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform {

namespace {

// Under AddressSanitizer: the GL driver leaks a few bytes of its own and is unloaded before LeakSanitizer
// looks, which then cannot name it (and so cannot suppress it). Keeping every loaded DRI driver mapped until
// exit lets tests/lsan.supp match those leaks by the driver's name. Without the sanitizer this does nothing.
void keepGlDriverLoaded() {
#if defined(TESSARY_ADDRESS_SANITIZER)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

std::string failure(const char* step) {
    return std::string(step) + " failed: " + SDL_GetError();
}

// Drivers that have no display to wait for: their swaps return at once whatever the swap interval says.
bool driverPacesSwaps() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// No depth or stencil buffer: every quad lies at z = 0 and nothing draws to the window but the final blit.
void requestGlAttributes() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;

    std::unique_ptr<Window> w(new Window());
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = failure("SDL video initialisation");
            return nullptr;
        }
        w->ownsVideo_ = true;
    }

    if (!options.fullscreen && (options.width <= 0 || options.height <= 0)) {
        why = "Window creation failed: no size was given for the window";
        return nullptr;
    }

    if (options.openGl)
        requestGlAttributes();
    else
        // The window's surface stays a plain surface in memory: left to itself SDL would put it behind a GL
        // texture, drawn by GL (on llvmpipe where there is no GPU, which is why the CPU device is in use).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    Uint32 flags = options.openGl ? SDL_WINDOW_OPENGL : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = options.width, height = options.height;
    SDL_DisplayMode desktop{};
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the desktop's size from the start: where no window manager applies the fullscreen request
        // (a bare X server), the window then still covers the screen that SDL believes it covers.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            x = y = 0;
            width = desktop.w;
            height = desktop.h;
        }
    }
    w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!w->window_) {
        why = failure("Window creation");
        return nullptr;
    }

    if (!options.openGl) {
        SDL_ShowCursor(SDL_DISABLE);
        return w;  // presented through the window surface: nothing waits for the display
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        why = failure("OpenGL 3.3 core context creation");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_)) != 0) {
        why = failure("Making the OpenGL context current");
        return nullptr;
    }

    keepGlDriverLoaded();
    const bool intervalSet = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
    w->vsyncHonoured_ = intervalSet && driverPacesSwaps();
    SDL_ShowCursor(SDL_DISABLE);
    return w;
}

Window::~Window() {
    if (context_) {
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DrawableSize Window::drawableSize() const {
    DrawableSize size;
    if (context_)
        SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    else
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
    return size;
}

}  // namespace platform
