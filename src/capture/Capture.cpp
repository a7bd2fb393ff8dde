#include "capture/Capture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "capture/Encoder.h"
#include "capture/FilmCheck.h"
#include "capture/Interruption.h"
#include "demo/PlayerSession.h"
#include "display/Display.h"
#include "platform/QuitRequest.h"
#include "platform/Window.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Progress.h"
#include "toolkit/Stopwatch.h"

namespace capture {

namespace {

constexpr int kWidth = static_cast<int>(gfx::kScreenMode.width);
constexpr int kHeight = static_cast<int>(gfx::kScreenMode.height);
constexpr std::uint64_t kSampleRate = 44100;

void say(const std::string& text) { std::fprintf(stderr, "tessary: %s\n", text.c_str()); }

// The first sound frame of video frame f: no drift however long the run.
std::uint64_t firstSoundFrame(std::uint64_t f, int fps) { return f * kSampleRate / static_cast<std::uint64_t>(fps); }

// After each presented frame: the pixels and the frame's share of the sound into the encoder.
class FrameFeed final : public demo::FrameListener {
public:
    FrameFeed(Encoder& encoder, demo::PlayerSession*& session, int fps, CaptureTimes& times)
        : encoder_(encoder), session_(session), fps_(fps), times_(times),
          sound_(2 * (kSampleRate / static_cast<std::uint64_t>(fps) + 1)) {}

    void framePresented(std::uint64_t index) override {
        const double start = clock_.seconds();
        std::uint8_t* pixels = encoder_.nextFrameBuffer();
        const double got = clock_.seconds();
        times_.waitingForEncoder += got - start;
        if (!pixels) return;
        readBack(pixels);
        const double read = clock_.seconds();
        times_.readBack += read - got;

        const std::uint64_t count = firstSoundFrame(index + 1, fps_) - firstSoundFrame(index, fps_);
        sound::SoundSystem* sounds = session_ ? session_->soundSystem() : nullptr;
        // Before the sound system exists (the first start-up frames) the video is silent.
        if (!sounds || sounds->renderFrames(count, sound_.data()) != sound::Ok)
            std::fill(sound_.begin(), sound_.end(), 0.0f);
        encoder_.submit(sound_.data(), count);
        const double sent = clock_.seconds();
        times_.sound += sent - read;
        ownTime_ += sent - start;
    }

    // Time spent here since the last call.
    double takeOwnTime() {
        const double t = ownTime_;
        ownTime_ = 0.0;
        return t;
    }

private:
    void readBack(std::uint8_t* pixels) {
        gfx::Device* device = session_ ? session_->device() : nullptr;
        gfx::SurfaceId back = gfx::SurfaceId::None;
        if (device && gfx::succeeded(device->getBackBuffer(&back))) {
            if (gfx::failed(device->readPixels(back, pixels))) std::fill(pixels, pixels + kWidth * kHeight * 4, 0);
            device->release(back);
        }
    }

    Encoder& encoder_;
    demo::PlayerSession*& session_;
    int fps_;
    CaptureTimes& times_;
    std::vector<float> sound_;
    toolkit::Stopwatch clock_;
    double ownTime_ = 0.0;
};

void printTimes(const CaptureTimes& t) {
    const double total = t.total > 0.0 ? t.total : 1.0;
    std::fprintf(stderr,
                 "capture: %llu frames, %.1f s of demo in %.1f s (%.2fx real time): rendering %.0f%%, "
                 "read-back %.0f%%, sound %.0f%%, waiting for the encoder %.0f%%\n",
                 static_cast<unsigned long long>(t.frames), t.demoSeconds, t.total, t.demoSeconds / total,
                 100.0 * t.rendering / total, 100.0 * t.readBack / total, 100.0 * t.sound / total,
                 100.0 * t.waitingForEncoder / total);
}

// The hidden window on SDL's offscreen driver, whatever the environment offers: capture needs no display
// server.
bool openOffscreenRenderer(display::RendererKind kind, unsigned threads, display::RendererSetup* renderer,
                           std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::WindowOptions windowOptions;
    windowOptions.title = "Zalte";
    windowOptions.hidden = true;
    windowOptions.width = kWidth;
    windowOptions.height = kHeight;
    return display::makeRenderer(kind, windowOptions, renderer, error, threads);
}

// The CPU device leaves the encoder a core: on two cores that captured the heavy first 40 s about 7 % faster than
// drawing on both (the encoder, on a core of its own, keeps up), and on eight it changed nothing measurable.
unsigned renderThreads(const CaptureSettings& settings) {
    if (settings.renderThreads > 0) return settings.renderThreads;
    const unsigned cpus = display::availableCpus();
    return cpus > 1 ? cpus - 1 : 1;
}

bool startEncoder(Encoder& encoder, const CaptureSettings& settings, const std::string& path, std::string* error) {
    EncoderSettings encoderSettings;
    encoderSettings.program = settings.ffmpeg;
    encoderSettings.outputPath = path;
    encoderSettings.width = kWidth;
    encoderSettings.height = kHeight;
    encoderSettings.fps = settings.fps;
    encoderSettings.cancelled = &Interruption::flag();
    if (!settings.preset.empty()) encoderSettings.preset = settings.preset;
    encoderSettings.threads = settings.encoderThreads;
    return encoder.start(encoderSettings, error);
}

// Frames until the demo ends, Ctrl-C, the encoder failing or the frame limit; rendering time into `times`.
void playFrames(demo::PlayerSession& session, FrameFeed& feed, const Encoder& encoder,
                const Interruption& interruption, const CaptureSettings& settings, CaptureTimes& times) {
    // A terminal gets the line a few times a second; a log a line every few seconds.
    constexpr double kTerminalInterval = 0.25, kLogInterval = 5.0;
    toolkit::Progress progress(!settings.quiet);
    const toolkit::Stopwatch clock;
    long long frames = 0;
    while (!session.ended() && !interruption.requested() && !encoder.failed()) {
        const double before = clock.seconds();
        session.frame();
        times.rendering += clock.seconds() - before - feed.takeOwnTime();
        const std::uint64_t presented = session.presentedFrames();
        if (progress.due(kTerminalInterval, kLogInterval)) {
            const double demoSeconds = static_cast<double>(presented) / settings.fps;
            const double elapsed = clock.seconds();
            char line[160];
            std::snprintf(line, sizeof line, "capture: frame %llu  %-16s %6.1f s of demo  %.2fx real time",
                          static_cast<unsigned long long>(presented), demo::sceneName(session.currentScene()),
                          demoSeconds, elapsed > 0.0 ? demoSeconds / elapsed : 0.0);
            progress.show(line);
        }
        if (settings.frames > 0 && ++frames >= settings.frames) break;
    }
    progress.finish();
}

// After the last frame: the film kept under its name, or the reason it is not. The exit code.
int keepFilm(toolkit::AtomicFile& output, Encoder& encoder, const Interruption& interruption, int runCode,
             const std::string& file) {
    std::string error;
    // A signal while ffmpeg finishes the file ends the wait too (finish() then fails): it is an interruption.
    const bool finished = !interruption.requested() && encoder.finish(&error);
    if (interruption.requested()) {
        encoder.abort();
        say(std::string("capture interrupted by ") + interruption.signalName() + "; '" + file + "' was not written");
        return interruption.exitCode();
    }
    if (!finished) {
        say("capture failed, '" + file + "' was not written: " + error);
        return platform::ExitError;
    }
    if (runCode != platform::ExitNormal) {
        say("the run ended with an error (see above); '" + file + "' was not written");
        return runCode;
    }
    if (!checkFilm(output.temporaryPath(), encoder.framesSent(), &error)) {
        say("capture failed, '" + file + "' was not written: ffmpeg reported success, but its file is not the film: " +
            error);
        return platform::ExitError;
    }
    toolkit::FileError failure;
    if (!output.commit(&failure)) {
        say("capture failed: " + failure.message());
        return platform::ExitError;
    }
    return platform::ExitNormal;
}

}  // namespace

int runCapture(const CaptureSettings& settings, CaptureTimes* timesOut) {
    CaptureTimes times;
    const toolkit::Stopwatch clock;
    Interruption interruption;

    toolkit::AtomicFile output;
    toolkit::FileError failure;
    if (!output.create(settings.file, &failure)) {
        say("cannot capture to '" + settings.file + "': " + failure.why);
        return platform::ExitError;
    }
    std::string error;
    display::RendererSetup renderer;  // the hidden window with its device's driver
    if (!openOffscreenRenderer(settings.renderer, renderThreads(settings), &renderer, &error)) {
        say("cannot capture: could not open the offscreen window: " + error);
        return platform::ExitError;
    }
    Encoder encoder;
    if (!startEncoder(encoder, settings, output.temporaryPath(), &error)) {
        say("cannot capture: " + error);
        return platform::ExitError;
    }

    demo::PlayerSession* sessionRef = nullptr;
    FrameFeed feed(encoder, sessionRef, settings.fps, times);
    demo::SessionOptions options;
    options.soundOutput = sound::OutputMode::Offline;
    options.virtualFps = settings.fps;
    options.listener = &feed;
    options.demo.hud = settings.hud;
    options.demo.renderer = renderer.label;
    demo::PlayerSession session(options);
    sessionRef = &session;
    if (const int code = session.start(std::move(renderer.driver)); code != 0) return code;
    playFrames(session, feed, encoder, interruption, settings, times);
    const int runCode = session.stop();
    if (const int code = keepFilm(output, encoder, interruption, runCode, settings.file); code != platform::ExitNormal)
        return code;

    times.total = clock.seconds();
    times.frames = session.presentedFrames();
    times.demoSeconds = static_cast<double>(times.frames) / settings.fps;
    demo::printSceneSummary(stdout, session.scenes(), session.presentedFrames());
    std::fflush(stdout);
    if (!settings.quiet) printTimes(times);
    if (timesOut) *timesOut = times;
    return platform::ExitNormal;
}

}  // namespace capture
