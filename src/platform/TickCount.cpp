/*
 * Reads time from the installed source or the system, and advances a virtual clock in whole
 * milliseconds.
 */
#include "platform/TickCount.h"

namespace platform {

namespace {
TickSource* installed = nullptr;
}  // namespace

std::uint32_t tickCount() {
    return installed ? installed->now() : systemTickCount();
}

TickSource* setTickSource(TickSource* source) {
    TickSource* previous = installed;
    installed = source;
    return previous;
}

SteppedClock::SteppedClock(std::uint32_t start, std::uint32_t framesPerSecond)
    : current_(start), fps_(framesPerSecond == 0 ? 1 : framesPerSecond) {}

void SteppedClock::step() {
    // At 60 fps the steps are 16, 17 and 17 ms, with remainders 40, 20 and 0.
    const std::uint32_t total = 1000u + remainder_;
    current_ += total / fps_;
    remainder_ = total % fps_;
}

}  // namespace platform
