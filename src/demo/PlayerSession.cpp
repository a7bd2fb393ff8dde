/*
 * Carries one run of the demo through start-up, frames and shutdown, and can be started again
 * afterwards. beginStart makes the device and the sound system, finishStart builds the demo on
 * them, and the caller then repeats frame() until ended(). Start-up and demo frames alike are
 * counted in presented(), which also drives the virtual clock. The director outlives stop(), so
 * scenes() still works after the run.
 */
#include "demo/PlayerSession.h"

#include <string>

#include "display/Display.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"
#include "surfaces/RandomSource.h"

namespace demo {

namespace {

constexpr int kSoundChannels = 100;
constexpr const char* kSoundErrorCaption = "Sound error";

}  // namespace

PlayerSession::PlayerSession(SessionOptions options) : options_(options) {}

PlayerSession::~PlayerSession() { stop(); }

// The clock steps before the listener is called, so a listener sees the time after this present,
// and presentedFrames() already reads index + 1.
void PlayerSession::presented() {
    const std::uint64_t index = presented_++;
    if (virtualClock_) virtualClock_->step();
    if (options_.listener) options_.listener->framePresented(index);
}

// Called twice in beginStart and once in finishStart; kStartupFrames must match that count, or
// scenes() gives shifted frame numbers.
void PlayerSession::blackFrame() {
    display::beginFrame();
    display::endFrame();
    presented();
}

int PlayerSession::start(std::unique_ptr<gfx::Driver> driver) {
    if (const int code = beginStart(std::move(driver)); code != 0) return code;
    if (const std::uint32_t pause = startPauseMs(); pause > 0) platform::sleepMs(pause);
    finishStart();
    return 0;
}

std::uint32_t PlayerSession::startPauseMs() const { return virtualClock_ ? 0 : kStartPauseMs; }

int PlayerSession::beginStart(std::unique_ptr<gfx::Driver> driver) {
    // Stopping first puts the earlier tick source back. Otherwise previousTicks_ would record the
    // old run's virtual clock, which is destroyed when the new one is assigned.
    stop();
    demo_.reset();  // an earlier run's director (kept after its stop for its scene summary)
    presented_ = 0;
    exitCode_ = platform::ExitNormal;
    platform::clearQuitRequest();
    surfaces::randomSource().state = 1;  // every run draws the same numbers
    if (options_.virtualFps > 0) {
        virtualClock_ = std::make_unique<platform::SteppedClock>(platform::kVirtualClockStart,
                                                                  static_cast<std::uint32_t>(options_.virtualFps));
        previousTicks_ = platform::setTickSource(virtualClock_.get());
    }
    running_ = true;

    // Ownership moves to the display on the next line; this pointer still reaches the driver's
    // error text, which is read before shutDown releases the display.
    gfx::Driver* rawDriver = driver.get();
    display::Display::attachDriver(std::move(driver));
    gfx::Device* device = nullptr;
    display::initDisplay(gfx::kScreenMode, &device);
    if (!device) {
        const std::string why = rawDriver ? rawDriver->lastError() : std::string("no driver");
        platform::reporter().show("Display", "No graphics device: " + why);
        shutDown();
        return platform::ExitError;
    }
    device_ = device;
    blackFrame();
    blackFrame();

    if (sound::SoundSystem::create(&sounds_) != sound::Ok) {
        platform::reporter().show(kSoundErrorCaption, "Can not create system.");
        shutDown();
        return ExitNoSound;
    }
    const sound::WarningSink warnings = options_.quiet ? sound::WarningSink{} : sound::warnOnStderr;
    if (sounds_->init(kSoundChannels, options_.soundOutput, warnings) != sound::Ok) {
        std::string text = "Can not init.";
        if (!sounds_->lastError().empty()) {
            text += ' ';
            text += sounds_->lastError();
        }
        platform::reporter().show(kSoundErrorCaption, text);
        shutDown();
        return ExitNoSound;
    }
    return 0;
}

void PlayerSession::finishStart() {
    // Does nothing before beginStart, after a failed one, after stop, or when called a second
    // time.
    if (!running_ || !device_ || !sounds_ || demo_) return;
    demo_ = std::make_unique<DemoMain>(clock_, sounds_.get(), *device_, options_.demo);
    demo_->createDemo();
    blackFrame();
    platform::tickFrameClock(clock_, platform::tickCount());
    demo_->playSound(kBackgroundSound);
    demo_->startScene(SceneKind::OpeningSequence);
}

void PlayerSession::frame() {
    if (!demo_) return;
    demo_->updateFrame();
    presented();
}

bool PlayerSession::ended() const {
    return !demo_ || demo_->quitRequested() || platform::quitPosted();
}

// Also cleans up a partial start, hence the null checks. The sound system is released first but
// deleted after destroyDemo, because the demo was given a raw pointer to it.
void PlayerSession::shutDown() {
    if (sounds_) sounds_->release();
    // The demo state gives its device objects back to the device, so it goes before the device does.
    if (demo_) demo_->destroyDemo();
    device_ = nullptr;
    display::releaseDisplay();
    sounds_.reset();
    if (virtualClock_) {
        // The old source goes back before the virtual clock is deleted, so the installed source is
        // not left dangling.
        platform::setTickSource(previousTicks_);
        virtualClock_.reset();
        previousTicks_ = nullptr;
    }
}

int PlayerSession::stop() {
    if (!running_) return exitCode_;
    // Cleared first, so a later call, such as the destructor's, returns the saved code without a
    // second shutdown.
    running_ = false;
    shutDown();
    exitCode_ = platform::quitPosted() ? platform::quitExitCode() : platform::ExitNormal;
    return exitCode_;
}

std::vector<SceneFrames> PlayerSession::scenes() const {
    std::vector<SceneFrames> out;
    if (!demo_) return out;
    const auto& starts = demo_->sceneStarts();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Scene starts count from the demo's first frame, so the start-up frames are added. With
        // starts 0 and 100 and presented_ 250, the scenes are 3 with 100 frames and 103 with 147.
        const std::uint64_t first = kStartupFrames + starts[i].firstFrame;
        const std::uint64_t end = i + 1 < starts.size() ? kStartupFrames + starts[i + 1].firstFrame : presented_;
        out.push_back({starts[i].kind, first, end > first ? end - first : 0});
    }
    return out;
}

SceneKind PlayerSession::currentScene() const {
    return demo_ ? demo_->values().sceneKind : SceneKind::None;
}

void printSceneSummary(std::FILE* out, const std::vector<SceneFrames>& scenes, std::uint64_t totalFrames) {
    for (const SceneFrames& s : scenes)
        std::fprintf(out, "scene %s first-frame %llu frames %llu\n", sceneName(s.kind),
                     static_cast<unsigned long long>(s.firstFrame), static_cast<unsigned long long>(s.frames));
    std::fprintf(out, "total frames %llu\n", static_cast<unsigned long long>(totalFrames));
}

}  // namespace demo
