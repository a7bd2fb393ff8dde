#pragma once
// What /proc says about a process, for tests that signal programs: whether it has its own handler for a signal
// yet (so the test signals it once it is ready, not after a guessed delay), and whether it is gone.

#include <sys/types.h>

namespace testing_support {

// True once `pid` has a handler of its own for `signal` (its SigCgt in /proc/PID/status).
bool catchesSignal(pid_t pid, int signal);
// True when `pid` ignores `signal` (its SigIgn).
bool ignoresSignal(pid_t pid, int signal);
// True when `pid` has ended: no such process, or one that only waits to be reaped (a zombie).
bool processGone(pid_t pid);
// Waits until `pid` has ended, up to `seconds`. False when it is still running then.
bool waitUntilGone(pid_t pid, double seconds);

}  // namespace testing_support
