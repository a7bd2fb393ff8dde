#pragma once
// app — the process: start-up in a fixed order, the main loop, shutdown.
//
// Start-up: the window ("Zalte"), the graphics driver and device (with its base state), two black frames, the
// sound system (100 channels), a 200 ms pause, the demo with all its assets, one more black frame, the first
// tick of the frame clock, the background sound, the opening sequence. The loop takes one window event when one
// is waiting and otherwise draws exactly one frame; it ends on Escape, on the window closing, on a quit request
// (an asset that makes the run pointless), after --frames frames, or when the director ends the run after the
// closing fade. Shutdown: the sound system, then the display, then the demo state.
//
// How it fails (exit codes): 1 when the window or the graphics device cannot be made (with a message naming
// what failed) or when an error ended the run; 255 when the sound system cannot be made; 0 otherwise.

#include "app/CommandLine.h"

namespace app {

int runPlayer(const Options& options);

}  // namespace app
