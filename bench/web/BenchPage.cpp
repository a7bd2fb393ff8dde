// The web player's benchmark page's program (bench/web/bench.html; bench/web/run.mjs drives it): the measure of
// RunMeasure.h in WebAssembly, on the null device (the player's own work per frame) or on the GL device on the
// page's WebGL2 canvas (SwiftShader in headless Chromium), over the production the page loaded. Each run is
// one synchronous call: the page is busy until it returns.

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "RunMeasure.h"
#include "gfx/NullDevice.h"
#include "gfx/web/WebGlDriver.h"
#include "platform/web/PageCanvas.h"

namespace {

std::string answer;
std::unique_ptr<platform::PageCanvas> canvas;

}  // namespace

extern "C" {

// Runs the production in `folder` on `device` (0 null, 1 WebGL2); returns one JSON object
// {"device", "renderer", "scenes": [...]} or {"error": "..."}. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* benchRun(const char* folder, int device) {
    std::string error, renderer = "none";
    std::unique_ptr<gfx::Driver> driver;
    std::function<void()> finish;
    if (chdir(folder) != 0) {
        error = std::string("no folder ") + folder;
    } else if (device == 1) {
        if (!canvas) canvas = platform::PageCanvas::create("#canvas", &error);
        if (canvas) {
            renderer = gfx::WebGlDriver::currentRenderer();
            driver = std::make_unique<gfx::WebGlDriver>();
            finish = bench_web::waitForGl;
        }
    } else {
        driver = std::make_unique<gfx::NullDriver>();
    }
    std::vector<bench_web::SceneMeasure> scenes;
    if (driver) scenes = bench_web::measureRun(std::move(driver), finish, &error);
    if (scenes.empty() || !error.empty()) {
        answer = "{\"error\":\"" + error + "\"}";
    } else {
        answer = std::string("{\"device\":\"") + (device == 1 ? "webgl2" : "null") + "\",\"renderer\":\"" + renderer +
                 "\",\"scenes\":" + bench_web::toJson(scenes) + "}";
    }
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }  // the page calls benchRun; the runtime stays up after main
