// The checks page's program (see CheckScene.h): run by tests/web/checks.test.mjs in headless Chromium. Each
// check is a function the page calls; results are written to /out in the page's file system for the test to
// read. The production is loaded into /production by web/tessary-production.js first.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CheckScene.h"
#include "display/Display.h"
#include "gfx/web/WebGlDriver.h"
#include "sound/SoundSystem.h"

namespace {

bool writeFile(const char* path, const void* data, std::size_t bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}

// The page's canvas with a WebGL2 context, current (made once).
bool makeContext() {
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    if (context) return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;  // the back buffer is blitted onto it; a multisampled canvas refuses blits
    context = emscripten_webgl_create_context("#canvas", &attributes);
    return context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

struct LiveRun {
    std::unique_ptr<sound::SoundSystem> system;
};
LiveRun live;

}  // namespace

extern "C" {

// Paints the check frame on WebGL2; writes /out/canvas.bgra and /out/back.bgra. Returns the device calls that
// failed, or -1 without a device.
EMSCRIPTEN_KEEPALIVE int webcheckPaint(const char* dataFolder) {
    if (!makeContext()) return -1;
    display::Display::attachDriver(std::make_unique<gfx::WebGlDriver>());
    display::initDisplay(gfx::DisplayMode{1024, 768, 0, gfx::Format::A8R8G8B8});
    if (!display::Display::hasDevice()) {
        display::releaseDisplay();
        return -1;
    }
    const webcheck::CheckFrame frame = webcheck::paintCheckFrame(dataFolder);
    display::releaseDisplay();
    const bool written = writeFile("/out/canvas.bgra", frame.canvas.data(), frame.canvas.size()) &&
                         writeFile("/out/back.bgra", frame.back.data(), frame.back.size());
    return written ? frame.refused : -1;
}

// Mixes the check sounds offline; writes /out/mix.f32. Returns 0, or -1 (the reason on the console).
EMSCRIPTEN_KEEPALIVE int webcheckMix(const char* dataFolder, int frames) {
    std::string error;
    const std::vector<float> mix = webcheck::mixCheckSounds(dataFolder, static_cast<std::size_t>(frames), &error);
    if (mix.empty()) {
        std::printf("mix: %s\n", error.c_str());
        return -1;
    }
    return writeFile("/out/mix.f32", mix.data(), mix.size() * sizeof(float)) ? 0 : -1;
}

// Starts the live output with `sound` (a file of the production) looping at volume 1. Returns 0, or -1.
EMSCRIPTEN_KEEPALIVE int webcheckLive(const char* dataFolder, const char* sound) {
    live = LiveRun{};
    if (sound::SoundSystem::create(&live.system) != sound::Ok ||
        live.system->init(8, sound::OutputMode::Live) != sound::Ok)
        return -1;
    sound::Sound* loop = nullptr;
    const std::string path = std::string(dataFolder) + "/Data/" + sound;
    if (live.system->createSound(path.c_str(), &loop) != sound::Ok) {
        std::printf("live: %s\n", live.system->lastError().c_str());
        return -1;
    }
    loop->setLoopCount(-1);
    return live.system->playSound(loop, nullptr) == sound::Ok ? 0 : -1;
}

// Stops the live output.
EMSCRIPTEN_KEEPALIVE void webcheckLiveStop() { live = LiveRun{}; }

}  // extern "C"

int main() { return 0; }  // the page calls the checks; the runtime stays up after main
