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
#include "app/WindowEvents.h"
#include "capture/Capture.h"
#include "capture/Interruption.h"
#include "demo/PlayerSession.h"
#include "display/RendererChoice.h"
#include "platform/MessageBoxReporter.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"
#include "platform/ShownPath.h"
#include "platform/Window.h"

namespace app {

namespace {

constexpr const char* kWindowTitle = "Zalte";
constexpr const char* kApplicationName = "TESSARY";
constexpr double kPacedFrameSeconds = 1.0 / 60.0;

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

// Takes one waiting window event, if any. True when there was one (the frame then waits for the next pass).
bool handleEvent(SDL_Window* window) {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    switch (actionFor(event)) {
    case WindowAction::Quit:
    case WindowAction::DestroyWindow:
        platform::postQuitMessage(platform::ExitNormal);
        break;
    case WindowAction::About:
        showAboutBox(window);
        break;
    case WindowAction::None:
        break;
    }
    return true;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool displayPresent() { return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY"); }

bool videoDriverChosen() { return environmentSet("SDL_VIDEODRIVER"); }

bool offscreenVideo() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

int enterDataDirectory(const Options& options) {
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
    return platform::ExitNormal;
}

namespace {

int runCaptureRun(const Options& options) {
    capture::CaptureSettings settings;
    settings.file = options.captureFile;
    // The target is named from where the program was started; the run itself happens inside --data DIR.
    if (settings.file[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) settings.file = std::string(cwd) + "/" + settings.file;
    }
    if (const int code = enterDataDirectory(options); code != platform::ExitNormal) return code;
    settings.fps = options.fps;
    settings.frames = options.frames;
    settings.quiet = options.quiet;
    settings.hud = options.hud;
    settings.renderer = options.renderer;
    return capture::runCapture(settings);
}

}  // namespace

int runPlayer(const Options& options) {
    if (!options.captureFile.empty()) return runCaptureRun(options);
    // Made before SDL starts, which then leaves these signals to us: a run ended by Ctrl-C, SIGTERM or SIGHUP
    // is not a run that reached its end (it exits with 128 + the signal's number and prints no summary).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const capture::Interruption interruption;
    // A video driver asked for by name is the caller's choice (the offscreen one included); without one and
    // without a display only a virtual-clock run makes sense, and it goes offscreen.
    if (!displayPresent() && !videoDriverChosen()) {
        if (!options.fpsGiven) {
            std::fprintf(stderr,
                         "tessary: there is no display to play on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                         "Capture the demo to a video instead: tessary --capture tessary.mp4\n");
            return platform::ExitError;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (const int code = enterDataDirectory(options); code != platform::ExitNormal) return code;

    platform::MessageBoxReporter boxes;
    // Message boxes only where a person can answer them; elsewhere reports go to stderr and never block.
    if (displayPresent() && !offscreenVideo() && !options.fpsGiven) platform::setReporter(&boxes);
    struct ReporterGuard {
        ~ReporterGuard() { platform::setReporter(nullptr); }
    } reporterGuard;

    SDL_SetHint(SDL_HINT_APP_NAME, kApplicationName);
    platform::WindowOptions windowOptions;
    windowOptions.title = kWindowTitle;
    windowOptions.fullscreen = !options.window;
    windowOptions.width = static_cast<int>(gfx::kScreenMode.width);
    windowOptions.height = static_cast<int>(gfx::kScreenMode.height);
    std::string error;
    display::RendererSetup renderer;  // the window with its device's driver: --renderer gl|cpu|auto
    if (!display::makeRenderer(options.renderer, windowOptions, &renderer, &error)) {
        platform::reporter().show(kWindowTitle, "Could not open the window: " + error);
        return platform::ExitError;
    }
    std::unique_ptr<platform::Window> window = std::move(renderer.window);
    setWindowIcon(window->sdl());

    demo::SessionOptions sessionOptions;
    // On the virtual clock frames come as fast as they can be drawn: live sound could not keep in step.
    sessionOptions.soundOutput = options.fpsGiven ? sound::OutputMode::Offline : sound::OutputMode::Live;
    sessionOptions.virtualFps = options.fpsGiven ? options.fps : 0;
    sessionOptions.demo.hud = options.hud;
    sessionOptions.demo.renderer = renderer.label;
    sessionOptions.quiet = options.quiet;
    demo::PlayerSession session(sessionOptions);
    if (const int code = session.start(std::move(renderer.driver)); code != 0) return code;

    Pacer pacer;
    const bool pace = !options.fpsGiven && !window->vsyncHonoured();
    long long frames = 0;
    while (!session.ended() && !interruption.requested()) {
        if (handleEvent(window->sdl())) continue;
        session.frame();
        if (options.frames > 0 && ++frames >= options.frames) break;
        if (pace) pacer.wait();
    }
    const int exitCode = session.stop();
    if (interruption.requested()) {
        std::fprintf(stderr, "tessary: interrupted by %s after %llu frames\n", interruption.signalName(),
                     static_cast<unsigned long long>(session.presentedFrames()));
        return interruption.exitCode();
    }
    if (options.fpsGiven && !options.quiet)
        demo::printSceneSummary(stdout, session.scenes(), session.presentedFrames());
    return exitCode;
}

}  // namespace app
