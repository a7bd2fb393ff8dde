#include "platform/TickCount.h"

#include <errno.h>
#include <time.h>

namespace platform {

namespace {
TickSource* installed = nullptr;

std::uint32_t systemTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
}  // namespace

std::uint32_t tickCount() {
    return installed ? installed->now() : systemTickCount();
}

TickSource* setTickSource(TickSource* source) {
    TickSource* previous = installed;
    installed = source;
    return previous;
}

void sleepMs(std::uint32_t ms) {
    timespec wait{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // Interrupted by a signal: sleep the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

SteppedClock::SteppedClock(std::uint32_t start, std::uint32_t framesPerSecond)
    : current_(start), fps_(framesPerSecond == 0 ? 1 : framesPerSecond) {}

void SteppedClock::step() {
    const std::uint32_t total = 1000u + remainder_;
    current_ += total / fps_;
    remainder_ = total % fps_;
}

}  // namespace platform
