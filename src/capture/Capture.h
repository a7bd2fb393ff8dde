#pragma once
// capture — the whole demo rendered headless into an MP4 with its sound, frame-exact and repeatable.
//
// What it does: opens a hidden window on SDL's offscreen video driver (no display server needed), runs the
// player session on its virtual clock (frame p shows the demo at kVirtualClockStart + floor(p x 1000 / fps) ms)
// with the sound system offline, and after each presented frame (start-up frames included) reads the back
// buffer back and hands it, with that frame's share of the sound (samples [f x 44100 / fps,
// (f + 1) x 44100 / fps)), to the encoder (capture/Encoder.h). Rendering, read-back and encoding overlap. The
// video goes to a temporary file beside the target, renamed to it only when everything succeeded. Progress
// goes to stderr; at the end the scene summary goes to stdout (demo/PlayerSession.h's printSceneSummary),
// and the time split (rendering, read-back, sound, waiting for the encoder) to stderr. Two captures of the same
// Data give the same frames.
//
// What it does not do: show anything, block on a message box (reports go to stderr), or keep a partial file.
//
// How it fails (exit codes): 1 with a message when ffmpeg is not on PATH, the target cannot be written, the
// window or device cannot be made, the encoder stops early (its last messages are shown; a full disk ends up
// here), it wrote no film holding every frame (capture/FilmCheck.h) or an error ended the run (a missing
// picture); 128 + the signal's number after Ctrl-C (130), a termination request (SIGTERM, 143) or the
// terminal closing (SIGHUP, 129); 255 when the sound system cannot be made. No target and no temporary file are
// left behind on any of these, and no encoder goes on running. Killed outright (SIGKILL), the capture takes
// its encoder with it; the temporary file it leaves is removed by a later capture to the same target
// (toolkit/AtomicFile.h).

#include <cstdint>
#include <string>

#include "display/RendererChoice.h"

namespace capture {

struct CaptureSettings {
    std::string file;          // the MP4 to write
    int fps = 60;
    long long frames = 0;      // > 0: stop after this many frames of the demo (start-up frames not counted)
    bool quiet = false;        // no progress and no time split
    bool hud = false;          // the heads-up line drawn into the video
    display::RendererKind renderer = display::RendererKind::Auto;  // which device draws the frames
    std::string ffmpeg = "ffmpeg";
    // How the machine is shared between drawing and encoding (0: the capture's own choice; benchmarks try others).
    unsigned renderThreads = 0;  // threads of the CPU device (0: one fewer than the CPUs, for the encoder)
    int encoderThreads = 0;      // x264's threads
    std::string preset;          // x264's speed preset; empty: the encoder's default
};

// Where the time of a capture went, in seconds.
struct CaptureTimes {
    double total = 0.0;
    double rendering = 0.0;        // the demo's frames (drawing and presenting)
    double readBack = 0.0;         // back buffer to memory
    double sound = 0.0;            // mixing and sending the sound
    double waitingForEncoder = 0.0;
    std::uint64_t frames = 0;
    double demoSeconds = 0.0;
};

// Runs a capture in the working directory (which holds Data/). Returns the exit code.
int runCapture(const CaptureSettings& settings, CaptureTimes* times = nullptr);

}  // namespace capture
