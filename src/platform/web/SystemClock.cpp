// The system's clock in a page: see PageClock.h.

#include <emscripten/emscripten.h>

#include <cmath>

#include "platform/web/PageClock.h"

namespace platform {

namespace {

struct PageClock {
    double heldMs = 0.0;        // time spent held so far
    double holdStartedMs = -1;  // performance.now() when the current hold began; < 0: running
} pageClock;

double pageNow() { return emscripten_get_now(); }

}  // namespace

std::uint32_t systemTickCount() {
    const double now = pageClock.holdStartedMs >= 0 ? pageClock.holdStartedMs : pageNow();
    const double ms = std::floor(now - pageClock.heldMs);
    return kPageClockStart + static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms > 0 ? ms : 0));
}

void holdPageClock() {
    if (pageClock.holdStartedMs < 0) pageClock.holdStartedMs = pageNow();
}

void resumePageClock() {
    if (pageClock.holdStartedMs < 0) return;
    pageClock.heldMs += pageNow() - pageClock.holdStartedMs;
    pageClock.holdStartedMs = -1;
}

// Never called by the web player, which waits in frames (a page that blocks its thread freezes); kept so that
// code shared with the native player links, and true to its word if something does call it.
void sleepMs(std::uint32_t ms) {
    const double until = pageNow() + ms;
    while (pageNow() < until) {
    }
}

}  // namespace platform
