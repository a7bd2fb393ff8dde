#include "app/Shell.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/AboutBox.h"
#include "app/AppIcon.h"
#include "app/SoundStartup.h"
#include "app/WindowEvents.h"
#include "demo/DemoMain.h"
#include "display/Display.h"
#include "gfx/GlDriver.h"
#include "platform/FrameClock.h"
#include "platform/MessageBoxReporter.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"
#include "platform/ShownPath.h"
#include "platform/TickCount.h"
#include "platform/Window.h"
#include "sound/SoundSystem.h"

namespace app {

namespace {

constexpr const char* kWindowTitle = "Zalte";
constexpr const char* kApplicationName = "TESSARY";
constexpr std::uint32_t kStartPauseMs = 200;
constexpr std::uint32_t kVirtualClockStart = 3'600'000;  // ms: a tick count that is large, as uptimes are
constexpr double kPacedFrameSeconds = 1.0 / 60.0;

bool hasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void blackFrame() {
    display::beginFrame();
    display::endFrame();
}

// Holds the loop to 60 frames a second where the display does not pace the swaps.
class Pacer {
public:
    void wait() {
        const std::uint64_t frequency = SDL_GetPerformanceFrequency();
        const auto frame = static_cast<std::uint64_t>(kPacedFrameSeconds * static_cast<double>(frequency));
        std::uint64_t now = SDL_GetPerformanceCounter();
        if (next_ == 0 || now > next_ + frame) next_ = now;  // first frame, or far behind: start again
        while (now < next_) {
            const std::uint64_t ms = (next_ - now) * 1000 / frequency;
            if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
            now = SDL_GetPerformanceCounter();
        }
        next_ += frame;
    }

private:
    std::uint64_t next_ = 0;
};

void printSummary(const demo::DemoMain& demo, std::uint32_t totalFrames) {
    const auto& starts = demo.sceneStarts();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint32_t end = i + 1 < starts.size() ? starts[i + 1].firstFrame : totalFrames;
        std::printf("scene %s first-frame %u frames %u\n", demo::sceneName(starts[i].kind), starts[i].firstFrame,
                    end - starts[i].firstFrame);
    }
    std::printf("total frames %u\n", totalFrames);
}

}  // namespace

int runPlayer(const Options& options) {
    if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "tessary: cannot use the data directory '%s': %s\n", options.dataDir.c_str(),
                     std::strerror(errno));
        return platform::ExitError;
    }
    platform::setDataFolderAsGiven(options.dataDir);
    // Without a Data folder nothing can play: say so once instead of reporting every missing asset.
    if (access("Data", F_OK) != 0) {
        char cwd[4096];
        std::fprintf(stderr, "tessary: no Data folder in %s (give the folder that holds it with --data DIR)\n",
                     getcwd(cwd, sizeof cwd) ? cwd : ".");
        return platform::ExitError;
    }
    if (!options.captureFile.empty()) {
        std::fprintf(stderr, "tessary: --capture is not built yet; play with --window instead\n");
        return platform::ExitError;
    }

    platform::MessageBoxReporter boxes;
    if (hasDisplay()) platform::setReporter(&boxes);
    struct ReporterGuard {
        ~ReporterGuard() { platform::setReporter(nullptr); }
    } reporterGuard;

    std::unique_ptr<platform::SteppedClock> virtualClock;
    if (options.fpsGiven) {
        virtualClock = std::make_unique<platform::SteppedClock>(kVirtualClockStart, options.fps);
        platform::setTickSource(virtualClock.get());
    }
    struct ClockGuard {
        ~ClockGuard() { platform::setTickSource(nullptr); }
    } clockGuard;

    SDL_SetHint(SDL_HINT_APP_NAME, kApplicationName);
    platform::WindowOptions windowOptions;
    windowOptions.title = kWindowTitle;
    windowOptions.fullscreen = !options.window;
    std::string error;
    std::unique_ptr<platform::Window> window = platform::Window::create(windowOptions, &error);
    if (!window) {
        platform::reporter().show(kWindowTitle, "Could not open the window: " + error);
        return platform::ExitError;
    }
    setWindowIcon(window->sdl());

    auto driver = std::make_unique<gfx::GlDriver>(window->sdl());
    gfx::GlDriver* glDriver = driver.get();
    display::Display::attachDriver(std::move(driver));
    display::initDisplay(gfx::DisplayMode{1024, 768, 0, gfx::Format::A8R8G8B8});
    if (!display::Display::hasDevice()) {
        platform::reporter().show("Display", "No graphics device: " + glDriver->lastError());
        display::releaseDisplay();
        return platform::ExitError;
    }
    blackFrame();
    blackFrame();

    std::unique_ptr<sound::SoundSystem> soundSystem = startSoundSystem(options.quiet);
    if (!soundSystem) {
        display::releaseDisplay();
        return ExitNoSound;
    }
    if (virtualClock)
        virtualClock->set(virtualClock->now() + kStartPauseMs);
    else
        SDL_Delay(kStartPauseMs);

    platform::FrameClock clock;
    demo::DemoMain demo(clock, soundSystem.get(), demo::DemoOptions{options.hud});
    demo.createDemo();
    blackFrame();
    platform::tickFrameClock(clock, platform::tickCount());
    demo.playSound(demo::kBackgroundSound);
    demo.startScene(demo::SceneKind::OpeningSequence);

    Pacer pacer;
    const bool pace = !virtualClock && !window->vsyncHonoured();
    long long frames = 0;
    while (!demo.quitRequested() && !platform::quitPosted()) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            switch (actionFor(event)) {
            case WindowAction::Quit:
            case WindowAction::DestroyWindow:
                platform::postQuitMessage(platform::ExitNormal);
                break;
            case WindowAction::About:
                showAboutBox(window->sdl());
                break;
            case WindowAction::None:
                break;
            }
            continue;
        }
        if (virtualClock) virtualClock->step();
        demo.updateFrame();
        ++frames;
        if (options.frames > 0 && frames >= options.frames) break;
        if (pace) pacer.wait();
    }

    soundSystem->release();
    display::releaseDisplay();
    demo.destroyDemo();
    if (virtualClock && !options.quiet) printSummary(demo, demo.values().frameCount);
    return platform::quitPosted() ? platform::quitExitCode() : platform::ExitNormal;
}

}  // namespace app
