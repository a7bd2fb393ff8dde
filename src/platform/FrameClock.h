#pragma once
// The frame clock: the one source of time for the whole player. Ticked once before the first scene and then
// once per frame, after the frame is drawn and before it is presented, so during a frame `now`, `delta` and
// `period` describe the previous frame. Every value wraps as the 32-bit tick count does.
//
// It lives here, beside the tick count, because the shell and the director below it both tick and read it.

#include <cstdint>

namespace platform {

struct FrameClock {
    std::uint32_t lastTick = 0;      // ms: tick count at the previous tick (also primed after loading)
    std::uint32_t now = 0;           // ms: tick count taken by the latest tick
    std::uint32_t delta = 0;         // ms: now - previous lastTick, modulo 2^32
    std::uint32_t sceneElapsed = 0;  // ms: sum of the deltas since the current scene started (wraps)
    float period = 0.0f;             // s: length of the last frame; exactly 0 when delta is 0
};

// Takes the tick count `t` into the clock.
void tickFrameClock(FrameClock& clock, std::uint32_t t);

}  // namespace platform
