#pragma once
// Seconds on the monotonic clock since a stopwatch was made (or restarted): for progress, speeds and the time
// splits the tools and capture report. Never the demo's own clock, which has its own tick count (platform/).

#include <time.h>

namespace toolkit {

class Stopwatch {
public:
    Stopwatch() : start_(now()) {}
    double seconds() const { return now() - start_; }
    void restart() { start_ = now(); }

private:
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    double start_;
};

}  // namespace toolkit
