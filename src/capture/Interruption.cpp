#include "capture/Interruption.h"

#include <signal.h>

namespace capture {

namespace {

std::atomic<bool> requestedFlag{false};
volatile sig_atomic_t requestingSignal = 0;
struct sigaction previousInt, previousTerm, previousHup, previousPipe;

void onSignal(int number) {
    requestingSignal = number;
    requestedFlag.store(true);
}

}  // namespace

Interruption::Interruption() {
    requestedFlag = false;
    requestingSignal = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking write returns, and the run looks at the flag
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGHUP, &action, &previousHup);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

Interruption::~Interruption() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGHUP, &previousHup, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
}

int Interruption::signal() const { return requestingSignal; }

const char* Interruption::signalName() const {
    switch (requestingSignal) {
    case SIGINT:
        return "SIGINT (Ctrl-C)";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP (the terminal closed)";
    default:
        return "no signal";
    }
}

const std::atomic<bool>& Interruption::flag() { return requestedFlag; }

}  // namespace capture
