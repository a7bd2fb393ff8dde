// The web player's program: what the page (web/index.html) calls once it has loaded the production. See
// app/web/WebShell.h for what a run does in a page.

#include <emscripten/emscripten.h>

#include "app/web/WebShell.h"

extern "C" {

// Starts the run on the production in the page's file system at `folder` (holding Data/); `shownFolder` is its
// address as the person gave it (for messages); `fps` > 0 is the test mode; `frames` > 0 stops after that
// many frames of the demo; `holdAfter` > 0 holds the test mode after that many. 0, or the exit code of a run
// that could not start.
EMSCRIPTEN_KEEPALIVE int tessaryPlay(const char* folder, const char* shownFolder, int fps, double frames,
                                     double holdAfter) {
    app::WebRunOptions options;
    options.folder = folder ? folder : "";
    options.shownFolder = shownFolder ? shownFolder : "";
    options.fps = fps;
    options.frames = static_cast<long long>(frames);
    options.holdAfter = static_cast<long long>(holdAfter);
    return app::playInPage(options);
}

// The page's start click (after the page has resumed its audio in the same gesture); the end of a test hold.
EMSCRIPTEN_KEEPALIVE void tessaryBegin() { app::beginInPage(); }

}  // extern "C"

// The runtime stays up after main: the page calls tessaryPlay when the production is in.
int main() { return 0; }
