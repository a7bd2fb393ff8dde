#pragma once
// Progress of a long run on stderr: frames, scene, demo time and speed (times real time). On a terminal the
// line is rewritten in place a few times a second; elsewhere (a log, a pipe) a full line every few seconds.
// A disabled progress writes nothing.

#include <cstdint>
#include <cstdio>

namespace capture {

class Progress {
public:
    Progress(std::FILE* out, bool enabled);
    // Shows the state after `frames` frames if it is time to.
    void update(std::uint64_t frames, const char* scene, double demoSeconds);
    // Ends an in-place line so that later output starts on its own line.
    void finish();

private:
    std::FILE* out_;
    bool enabled_;
    bool terminal_;
    double started_;
    double lastShown_ = -1.0;
    bool lineOpen_ = false;
};

}  // namespace capture
