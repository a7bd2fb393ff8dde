#pragma once
// The player's own mix of the whole demo, as a capture records it: the player session run over a production's
// Data folder on the virtual clock with its sound offline, each presented frame followed by that frame's share of
// the mix (samples [f x 44100 / fps, (f + 1) x 44100 / fps)), drawn on a device that draws nothing
// (gfx/NullDevice.h), since only when each sound starts and at what volume it plays matter here.
//
// What it does not do: draw, encode, or know anything of the sounds it mixes: the player decides what plays.
//
// How it fails: `mixWholeDemo` returns false with a sentence when the player cannot start (no sound system) or
// its run ends in an error (a missing file, whose report the player has already written to stderr).
// It changes the working directory for the run (the player reads "Data/..." under it) and puts it back, so it
// must not run while another thread depends on the working directory.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "demo/SceneSettings.h"
#include "gfx/Driver.h"

namespace assets {

struct MixedScene {
    demo::SceneKind kind;
    std::size_t firstSample;  // stereo frames from the start of the mix
    std::size_t samples;
};

struct DemoMixResult {
    std::vector<float> stereo;  // interleaved, 44.1 kHz, from the first presented frame
    std::vector<MixedScene> scenes;
    std::size_t videoFrames = 0;  // presented, start-up frames included
};

// `root` holds Data/. `driver` (tests) draws with another device instead of the silent one.
bool mixWholeDemo(const std::string& root, int fps, DemoMixResult* out, std::string* error,
                  std::unique_ptr<gfx::Driver> driver = nullptr);

}  // namespace assets
