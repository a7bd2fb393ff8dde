#pragma once
// Renders a Score (Score.h) to one seamless period of a loop with libfluidsynth and a General MIDI soundfont.
//
// The score is played three times in a row and the middle period is kept: it opens with what rang on from the
// period before and ends exactly where the next one begins. The synthesiser runs offline with its chorus off
// (its modulation would not repeat with the loop) and its reverb on; nothing random is involved, so the same
// score and soundfont always give the same samples. One score renders at a time (the library has process-wide
// state); calls from several threads wait for each other.
//
// How it fails: false with a message when the soundfont cannot be loaded or the synthesiser cannot be made.

#include <string>

#include "Dsp.h"
#include "Score.h"

namespace assets {

// Debian's fluid-soundfont-gm.
inline constexpr const char* kGeneralMidiSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

bool renderScoreLoop(const Score& score, const std::string& soundfont, Audio* out, std::string* error);
// The synthesiser library's version, for the stamps of what it renders.
std::string synthesiserVersion();

}  // namespace assets
