// Fuzzes the asset builder's score parser (tools/assets/Score) with arbitrary text. A refusal must name the file;
// an accepted score must keep what the renderer relies on: a positive tempo and length, instruments with
// General MIDI programs, volumes and pans in range, and notes of known instruments, keys and velocities that
// start inside the loop.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Score.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;  // long scores only repeat what short ones reach
    const std::string text(reinterpret_cast<const char*>(data), size);
    assets::Score score;
    std::string error;
    if (!assets::parseScore(text, "loop.score", &score, &error)) {
        if (error.rfind("loop.score", 0) != 0 || !score.notes.empty() || !score.instruments.empty())
            __builtin_trap();
        return 0;
    }
    if (!(score.tempo > 0) || !(score.beats > 0) || !std::isfinite(score.loopSeconds())) __builtin_trap();
    if (score.instruments.size() > 15) __builtin_trap();
    for (const assets::ScoreInstrument& i : score.instruments)
        if (i.program < 0 || i.program > 127 || !(i.volume >= 0 && i.volume <= 1) || !(i.pan >= -1 && i.pan <= 1))
            __builtin_trap();
    for (const assets::ScoreNote& n : score.notes)
        if (n.instrument < 0 || n.instrument >= static_cast<int>(score.instruments.size()) || n.key < 0 ||
            n.key > 127 || n.velocity < 1 || n.velocity > 127 || !(n.startBeat >= 0 && n.startBeat < score.beats) ||
            !(n.lengthBeats > 0) || !std::isfinite(n.lengthBeats))
            __builtin_trap();
    return 0;
}
