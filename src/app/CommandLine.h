#pragma once
// The player's command line. The production itself takes none: every default below is its own behaviour
// (fullscreen, Data/ in the working directory, no frame limit).

#include <string>
#include <vector>

#include "display/RendererChoice.h"

namespace app {

using display::RendererKind;
using display::rendererName;

struct Options {
    bool window = false;          // --window: a 1024 x 768 window instead of fullscreen
    std::string captureFile;      // --capture FILE: render headless at a fixed rate into an MP4
    int fps = 60;                 // --fps N: frame rate of capture, or of a virtual clock for a window run
    bool fpsGiven = false;        // --fps was given: a window run also uses the virtual clock
    long long frames = 0;         // --frames N: stop after N frames of the demo (0: no limit)
    std::string dataDir;          // --data DIR: where Data/ is (default: the working directory)
    bool hud = false;             // --hud: frame time, scene and picture drawn with the system font
    bool quiet = false;           // --quiet: no progress or warnings on stderr
    RendererKind renderer = RendererKind::Auto;  // --renderer gl|cpu|auto
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

constexpr int ExitUsage = 2;

}  // namespace app
