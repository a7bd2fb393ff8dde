#pragma once
// A progress line for a long run, on stderr: on a terminal one line rewritten in place; elsewhere (a log, a
// pipe, a test) each line shown is a line of its own, so a log reads as a history. What the line says is the
// caller's; bar() draws the usual "[#####.....]".
//
// A disabled progress (--quiet) shows no lines, but say() still prints: it is for what must be read (an error).

#include <cstdio>
#include <string>

#include "toolkit/Stopwatch.h"

namespace toolkit {

class Progress {
public:
    explicit Progress(bool enabled, std::FILE* out = stderr);
    bool enabled() const { return enabled_; }
    bool terminal() const { return terminal_; }
    // Whether a line is due: the first one always, then after `terminalInterval` seconds on a terminal and
    // `logInterval` seconds elsewhere. For callers that update far more often than anyone can read.
    bool due(double terminalInterval, double logInterval) const;
    // Shows `line` in place of the last one (terminal) or below it (elsewhere).
    void show(const std::string& line);
    // Prints `message` on a line of its own, enabled or not; on a terminal the progress line comes back below.
    void say(const std::string& message);
    // Ends the line shown in place, so that what is printed next starts on a line of its own.
    void finish();

    // "[" + `width` characters, '#' for the share done and '.' for the rest, + "]".
    static std::string bar(std::size_t done, std::size_t total, int width = 30);

private:
    std::FILE* out_;
    bool enabled_;
    bool terminal_;
    Stopwatch clock_;
    double lastShown_ = -1.0;
    bool lineOpen_ = false;  // a line shown in place, not yet ended
    std::string line_;       // the last line shown
};

}  // namespace toolkit
