#pragma once
// The page's clock: the system tick count of the web player (platform/TickCount.h's systemTickCount). It is
// performance.now() counted from kPageClockStart, so it is large from the start as an uptime is (the title
// scene's ring timer relies on that), and it can be held: while the page waits for its start click, with the
// demo's first frame on screen, no time passes for the player, so the wait is not taken for a long first frame.
//
// What it does not do: sleep (a page never blocks; see web/SystemClock.cpp's sleepMs).

#include <cstdint>

#include "platform/TickCount.h"

namespace platform {

// Where the page's clock starts: as if the page had been up for an hour, as the virtual clock of capture starts.
inline constexpr std::uint32_t kPageClockStart = kVirtualClockStart;

// Stops the page's clock until resumePageClock (holding twice is holding once).
void holdPageClock();
void resumePageClock();

}  // namespace platform
