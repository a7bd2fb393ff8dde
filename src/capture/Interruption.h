#pragma once
// Ctrl-C, termination requests and the terminal going away during a run: while an Interruption lives, SIGINT,
// SIGTERM and SIGHUP only raise a flag that the run checks between frames (and that blocking waits check too),
// so that a capture can end its encoder and remove its temporary file, and a run can say it did not finish.
// SIGPIPE is ignored so that a child that stopped reading gives a write error instead of ending us. The
// previous handlers come back when it goes. One at a time. A signal that was ignored when it was made stays
// ignored (nohup, a shell's background job). Make it before SDL starts: SDL then leaves these
// signals alone (it would otherwise turn SIGINT and SIGTERM into an ordinary quit).

#include <atomic>

namespace capture {

class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    bool requested() const { return flag().load(); }
    // The first signal that asked (SIGINT, SIGTERM or SIGHUP), 0 when none did.
    int signal() const;
    // The exit code a shell expects after that signal: 128 + its number (129 SIGHUP, 130 SIGINT (Ctrl-C),
    // 143 SIGTERM).
    int exitCode() const { return 128 + signal(); }
    // "SIGINT (Ctrl-C)", "SIGTERM", "SIGHUP (the terminal closed)".
    const char* signalName() const;
    // For waits that give up when interrupted.
    static const std::atomic<bool>& flag();
};

}  // namespace capture
