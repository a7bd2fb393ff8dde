// The native side of the web player's benchmark (bench/web/run.mjs puts it beside the page's figures):
//   bench_web_player null|gl [DIR]
// plays the production in DIR (which holds Data/; default: the fixture production) once, as the benchmark
// page does in the browser (bench/web/RunMeasure.h: the same code), on the null device (the player's own work
// per frame) or on the GL device (headless, SDL's offscreen driver: llvmpipe here), and prints the per-scene
// figures as one JSON line: {"device": ..., "renderer": ..., "scenes": [...]}. Not a Google Benchmark: one whole
// run is the unit, split by scene, exactly as in the page. Exit code 0, or 1 with the reason on stderr.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/GlDriver.h"
#include "gfx/NullDevice.h"
#include "platform/Window.h"
#include "web/RunMeasure.h"

int main(int argc, char** argv) {
    const bool gl = argc >= 2 && std::strcmp(argv[1], "gl") == 0;
    if (argc < 2 || argc > 3 || (!gl && std::strcmp(argv[1], "null") != 0)) {
        std::fprintf(stderr, "usage: bench_web_player null|gl [DIR]\n");
        return 2;
    }
    const std::string dir = argc == 3 ? argv[2] : std::string(TESSARY_SOURCE_ROOT) + "../tests/fixtures";
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "bench_web_player: no folder %s\n", dir.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string error, renderer = "none";
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Driver> driver;
    std::function<void()> finish;
    if (gl) {
        platform::WindowOptions options;
        options.title = "bench";
        options.hidden = true;
        options.width = 1024;
        options.height = 768;
        window = platform::Window::create(options, &error);
        if (!window) {
            std::fprintf(stderr, "bench_web_player: %s\n", error.c_str());
            return 1;
        }
        renderer = gfx::GlDriver::currentRenderer();
        driver = std::make_unique<gfx::GlDriver>(window->sdl());
        finish = bench_web::waitForGl;
    } else {
        driver = std::make_unique<gfx::NullDriver>();
    }
    const auto scenes = bench_web::measureRun(std::move(driver), finish, &error);
    if (scenes.empty() || !error.empty()) {
        std::fprintf(stderr, "bench_web_player: %s\n", error.c_str());
        return 1;
    }
    std::printf("{\"device\":\"%s\",\"renderer\":\"%s\",\"scenes\":%s}\n", gl ? "gl" : "null", renderer.c_str(),
                bench_web::toJson(scenes).c_str());
    return 0;
}
