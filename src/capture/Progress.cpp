/*
 * Prints a throttled status line, with the speed worked out as demo seconds over the wall time
 * since construction. update() may be called for every frame and drops the calls that come too
 * early; finish() closes a line left open on a terminal.
 */
#include "capture/Progress.h"

#include <time.h>
#include <unistd.h>

namespace capture {

namespace {

constexpr double kTerminalInterval = 0.25;  // s between in-place updates
constexpr double kLogInterval = 5.0;        // s between lines where stderr is not a terminal

// The monotonic clock keeps the intervals right when the system time is changed.
double seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

Progress::Progress(std::FILE* out, bool enabled)
    : out_(out), enabled_(enabled), terminal_(isatty(fileno(out)) != 0), started_(seconds()) {}

void Progress::update(std::uint64_t frames, const char* scene, double demoSeconds) {
    if (!enabled_) return;
    const double now = seconds();
    // lastShown_ starts at -1, so the first call prints at once.
    if (lastShown_ >= 0.0 && now - lastShown_ < (terminal_ ? kTerminalInterval : kLogInterval)) return;
    lastShown_ = now;
    const double elapsed = now - started_;
    const double speed = elapsed > 0.0 ? demoSeconds / elapsed : 0.0;
    // On a terminal "\r" goes back to the line's start and "\033[K" erases what a longer earlier
    // line left.
    std::fprintf(out_, "%scapture: frame %llu  %-16s %6.1f s of demo  %.2fx real time%s",
                 terminal_ ? "\r" : "", static_cast<unsigned long long>(frames), scene, demoSeconds, speed,
                 terminal_ ? "\033[K" : "\n");
    std::fflush(out_);
    lineOpen_ = terminal_;
}

void Progress::finish() {
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
}

}  // namespace capture
