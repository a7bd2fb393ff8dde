// tessary: plays the demo. See app/Shell.h for what a run does, app/CommandLine.h for the options.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Shell.h"
#include "display/RendererChoice.h"

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tessary: %s\n\n%s", parsed.error.c_str(), app::usageText().c_str());
        return app::ExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(app::usageText().c_str(), stdout);
        // Where there is no display the probe for OpenGL goes offscreen, as a run there would.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::printf("\nRenderer with these options on this machine: %s\n",
                    display::describeRenderer(parsed.options.renderer).c_str());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("Tessary Version %s\n", TESSARY_VERSION);
        return 0;
    }
    return app::runPlayer(parsed.options);
}
