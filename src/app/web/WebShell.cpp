#include "app/web/WebShell.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "demo/PlayerSession.h"
#include "demo/RunRecording.h"
#include "gfx/web/WebGlDriver.h"
#include "platform/QuitRequest.h"
#include "platform/ShownPath.h"
#include "platform/TickCount.h"
#include "platform/web/AnimationFrames.h"
#include "platform/web/PageCanvas.h"
#include "platform/web/PageClock.h"
#include "platform/web/PageEvents.h"
#include "platform/web/PageReporter.h"

namespace app {

namespace {

constexpr const char* kWindowTitle = "Zalte";
// The test mode draws frames back to back for about this long per animation frame, then lets the page breathe.
constexpr double kTestModeSliceMs = 25.0;

// Tells the page where the run stands: Module.onTessary(state, value, stopped) with "ready" (the first frame is
// on screen, waiting for the start click), "playing", "held" (the test mode's hold; value: the frames of the
// demo drawn), or "ended" (value: the exit code; stopped is true when the run stopped after its `frames`).
EM_JS(void, tellPage, (const char* state, int value, int stopped), {
    if (typeof Module.onTessary === 'function') Module.onTessary(UTF8ToString(state), value, !!stopped);
});

// Hands the test mode's recording to the page: Module.tessaryRecording = { mix: Float32Array (stereo,
// interleaved), scenes: [{ name, frame, width, height, bgra: Uint8Array }] }.
EM_JS(void, startRecordingForPage, (const float* mix, double samples), {
    Module.tessaryRecording = { mix: HEAPF32.slice(mix >> 2, (mix >> 2) + samples), scenes: [] };
});
EM_JS(void, addSceneForPage, (const char* name, double frame, const std::uint8_t* bgra, int bytes), {
    Module.tessaryRecording.scenes.push({ name: UTF8ToString(name), frame, width: 1024, height: 768,
                                          bgra: HEAPU8.slice(bgra, bgra + bytes) });
});

enum class Phase { Idle, Pausing, Waiting, Playing, Ended };

struct WebShell {
    WebRunOptions options;
    platform::PageReporter reporter;
    std::unique_ptr<platform::PageCanvas> canvas;
    std::unique_ptr<demo::PlayerSession> session;
    std::unique_ptr<demo::RunRecording> recording;
    Phase phase = Phase::Idle;
    std::uint32_t pauseStarted = 0;
    long long framesDrawn = 0;
};

WebShell shell;

bool testMode() { return shell.options.fps > 0; }

// One frame of the demo; true when the run goes on.
bool drawFrame() {
    if (shell.session->ended()) return false;
    shell.session->frame();
    ++shell.framesDrawn;
    return !(shell.options.frames > 0 && shell.framesDrawn >= shell.options.frames);
}

void publishRecording() {
    const demo::RunRecording& r = *shell.recording;
    startRecordingForPage(r.mix().data(), static_cast<double>(r.mix().size()));
    for (const demo::SceneEndFrame& scene : r.sceneEnds())
        addSceneForPage(demo::sceneName(scene.kind), static_cast<double>(scene.frame), scene.bgra.data(),
                        static_cast<int>(scene.bgra.size()));
}

// Shuts the run down (when there is one) and tells the page. `startCode`: the exit code of a start-up that
// failed (0 when the run started).
void endRun(int startCode, bool stoppedAfterFrames) {
    shell.phase = Phase::Ended;
    platform::resumePageClock();
    int code = startCode;
    if (shell.session) {
        if (shell.recording) shell.recording->finish();
        const int runCode = shell.session->stop();
        if (startCode == 0) code = runCode;
        if (testMode() && startCode == 0) {
            demo::printSceneSummary(stdout, shell.session->scenes(), shell.session->presentedFrames());
            std::fflush(stdout);
        }
        if (shell.recording && startCode == 0) publishRecording();
    }
    tellPage("ended", code, stoppedAfterFrames ? 1 : 0);
}

bool step(double, void*) {
    if (shell.phase == Phase::Ended) return false;
    if (shell.canvas) shell.canvas->fitToPage();
    demo::PlayerSession& session = *shell.session;
    switch (shell.phase) {
    case Phase::Pausing:
        if (platform::quitPosted()) break;
        if (platform::tickCount() - shell.pauseStarted < session.startPauseMs()) return true;
        session.finishStart();
        if (testMode()) {
            shell.phase = Phase::Playing;
            tellPage("playing", 0, 0);
            return true;
        }
        // The first frame stays on screen under the start button; the wait is no time of the demo's.
        if (!drawFrame()) break;
        platform::holdPageClock();
        shell.phase = Phase::Waiting;
        tellPage("ready", 0, 0);
        return true;
    case Phase::Waiting:
        if (platform::quitPosted()) break;
        return true;
    case Phase::Playing: {
        if (!testMode()) {
            if (drawFrame()) return true;
            break;
        }
        const double until = emscripten_get_now() + kTestModeSliceMs;
        do {
            if (!drawFrame()) {
                endRun(0, shell.options.frames > 0 && !session.ended());
                return false;
            }
            if (shell.framesDrawn == shell.options.holdAfter) {
                shell.phase = Phase::Waiting;
                tellPage("held", static_cast<int>(shell.framesDrawn), 0);
                return true;
            }
        } while (emscripten_get_now() < until);
        return true;
    }
    case Phase::Idle:
    case Phase::Ended:
        return false;
    }
    endRun(0, shell.options.frames > 0 && !session.ended());
    return false;
}

}  // namespace

int playInPage(const WebRunOptions& options) {
    if (shell.phase != Phase::Idle) return platform::ExitError;
    shell.options = options;
    platform::setReporter(&shell.reporter);
    if (chdir(options.folder.c_str()) != 0) {
        platform::reporter().show(kWindowTitle, "The production is not in the page: " + options.folder + ": " +
                                                    std::strerror(errno));
        endRun(platform::ExitError, false);
        return platform::ExitError;
    }
    platform::setDataFolderAsGiven(options.shownFolder);

    std::string error;
    shell.canvas = platform::PageCanvas::create("#canvas", &error);
    if (!shell.canvas) {
        platform::reporter().show(kWindowTitle, "Could not open the window: " + error);
        endRun(platform::ExitError, false);
        return platform::ExitError;
    }
    platform::listenToPageEvents();

    demo::SessionOptions sessionOptions;
    sessionOptions.soundOutput = testMode() ? sound::OutputMode::Offline : sound::OutputMode::Live;
    sessionOptions.virtualFps = options.fps;
    sessionOptions.demo.renderer = "webgl2";
    if (testMode()) {
        shell.recording = std::make_unique<demo::RunRecording>(options.fps);
        sessionOptions.listener = shell.recording.get();
    }
    shell.session = std::make_unique<demo::PlayerSession>(sessionOptions);
    if (shell.recording) shell.recording->attach(*shell.session);
    if (const int code = shell.session->beginStart(std::make_unique<gfx::WebGlDriver>()); code != 0) {
        endRun(code, false);
        return code;
    }
    shell.pauseStarted = platform::tickCount();
    shell.phase = Phase::Pausing;
    platform::runOnAnimationFrames(step, nullptr);
    return 0;
}

void beginInPage() {
    if (shell.phase != Phase::Waiting) return;
    platform::resumePageClock();
    shell.phase = Phase::Playing;
    tellPage("playing", 0, 0);
}

}  // namespace app
