#pragma once
// Ctrl-C and termination requests during a long run: while an Interruption lives, SIGINT and SIGTERM only
// raise a flag that the run checks between frames (and that blocking waits check too), and SIGPIPE is
// ignored so that a child that stopped reading gives a write error instead of ending us. The previous
// handlers come back when it goes. One at a time.

#include <atomic>

namespace capture {

class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    bool requested() const { return flag().load(); }
    // The signal that asked (SIGINT or SIGTERM), 0 when none did.
    int signal() const;
    // The exit code a shell expects after that signal: 128 + its number (130 for Ctrl-C).
    int exitCode() const { return 128 + signal(); }
    // For waits that give up when interrupted.
    static const std::atomic<bool>& flag();
};

}  // namespace capture
