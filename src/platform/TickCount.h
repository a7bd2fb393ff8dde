#pragma once
// The millisecond tick count: a monotonic uptime counter in milliseconds, truncated to 32 bits, so it wraps
// after about 49.7 days. It is large from the start (the title scene's ring timer relies on that).
// Capture and tests replace the source with a virtual clock.
//
// The system's clock is the platform's (SystemClock.cpp natively: CLOCK_MONOTONIC; web/SystemClock.cpp in a
// page: performance.now() from a large start, held while the page waits for its start click).

#include <cstdint>

namespace platform {

class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t now() = 0;
};

// The tick count of the installed source (the system's clock by default).
std::uint32_t tickCount();
// The system's clock, whatever source is installed.
std::uint32_t systemTickCount();
// Installs `source` (not owned; nullptr restores the system clock) and returns the one it replaces.
TickSource* setTickSource(TickSource* source);
// Blocks the calling thread for about `ms` milliseconds of real time (whatever clock is installed). A page must
// never block its thread: the web player waits in frames instead (demo/PlayerSession.h, beginStart).
void sleepMs(std::uint32_t ms);

// Where virtual clocks start: a tick count that is large, as uptimes are.
constexpr std::uint32_t kVirtualClockStart = 3'600'000;  // ms

// A clock that moves only when told: starts at `start` ms and advances by exactly 1000 / fps ms per step
// without drift (the remainders are carried, so after p steps it reads start + floor(p x 1000 / fps)).
class SteppedClock final : public TickSource {
public:
    SteppedClock(std::uint32_t start, std::uint32_t framesPerSecond);
    std::uint32_t now() override { return current_; }
    void step();
    void set(std::uint32_t ms) { current_ = ms; }

private:
    std::uint32_t current_;
    std::uint32_t fps_;
    std::uint32_t remainder_ = 0;
};

}  // namespace platform
