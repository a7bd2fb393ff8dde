#pragma once
// The web player's shell: the live loop of app/Shell.h for a page, on the player session (demo/PlayerSession.h
// for the start-up order and shutdown). The page loads the production into its file system first, then calls
// play; from then on the page's animation frames drive everything and nothing blocks:
//
//   start-up   the device on the page's WebGL2 canvas, two black frames, the sound system (its output waits,
//              suspended, for the start click), the 200 ms pause as animation frames that draw nothing,
//              loading, one black frame, the opening scene;
//   waiting    the demo's first frame on screen, the clock held; the page shows its start button;
//   playing    from the click (begin), which starts the sound in the same gesture: one frame of the demo per
//              animation frame;
//   ended      the director's end after the closing fade, Escape or the close button, an error that ends the
//              run, or `frames` frames: shutdown as natively, and the page is told the exit code.
//
// The test mode (`fps` > 0, the page's ?fps=N) is the native --fps: the session's virtual clock, the sound
// offline, no pause and no click, as many frames per animation frame as fit in a few milliseconds, and at the
// end the scene summary on stdout (the page's console). It also keeps a demo::RunRecording and hands it to the
// page (Module.tessaryRecording: the mix and the last frame of every scene) for the browser tests, and it can
// hold after a given frame, that frame on screen, until begin is called (for a screenshot; the virtual clock
// does not move meanwhile).
//
// What it does not do: fetch the production (web/tessary-production.js) or draw the page's own controls.
//
// How it fails: no WebGL2 canvas, no device or no sound system end the run at once with a report in the page
// and exit code 1 (255 for sound, as natively); a missing asset is reported and ends the run as natively.

#include <cstdint>
#include <string>

namespace app {

struct WebRunOptions {
    std::string folder;       // where the production's Data/ is in the page's file system
    std::string shownFolder;  // the production's address as the person gave it, for messages ("" : the page's)
    int fps = 0;              // > 0: the test mode on the virtual clock at this rate
    long long frames = 0;     // > 0: stop after this many frames of the demo
    long long holdAfter = 0;  // test mode, > 0: hold after this many frames of the demo until begin
};

// Starts a run (one per page). 0 when it is under way; otherwise the exit code of a run that cannot start.
int playInPage(const WebRunOptions& options);
// The start click: sound and demo go from here (nothing before the first frame is on screen). In the test
// mode, the end of a hold.
void beginInPage();

}  // namespace app
