#pragma once
// app — the process: the live window loop on the player session (see demo/PlayerSession.h for the start-up
// order and shutdown), and the choice between playing and capturing.
//
// The loop takes one window event when one is waiting and otherwise draws exactly one frame; it ends on Escape,
// on the window closing, on a quit request (an asset that makes the run pointless), after --frames frames, or
// when the director ends the run after the closing fade. With --fps N the run uses the session's virtual clock
// (as fast as it can draw) and prints the scene summary at the end, the same one capture prints.
//
// How it fails (exit codes): 1 when there is no display to play on (the message says how to capture instead),
// when the window or the graphics device cannot be made (with a message naming what failed) or when an error
// ended the run; 255 when the sound system cannot be made; 0 otherwise.

#include "app/CommandLine.h"

namespace app {

// Plays (or, with --capture, captures) as the options say; returns the exit code.
int runPlayer(const Options& options);
// Goes into --data DIR and checks that it holds Data/; says why not on stderr. 0 or the exit code.
int enterDataDirectory(const Options& options);

}  // namespace app
