#include "capture/Interruption.h"

#include <signal.h>

#include <utility>

namespace capture {

namespace {

std::atomic<bool> requestedFlag{false};
volatile sig_atomic_t requestingSignal = 0;
struct sigaction previousInt, previousTerm, previousHup, previousPipe;

void onSignal(int number) {
    if (requestingSignal == 0) requestingSignal = number;  // the first request is the reason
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
    // A signal ignored by whoever started us stays ignored: 'nohup' (SIGHUP) and a shell's background job
    // (SIGINT) mean the run is to go on whatever happens to the terminal.
    for (const auto& [number, previous] : {std::pair{SIGINT, &previousInt}, std::pair{SIGTERM, &previousTerm},
                                           std::pair{SIGHUP, &previousHup}}) {
        sigaction(number, nullptr, previous);
        if (previous->sa_handler != SIG_IGN) sigaction(number, &action, nullptr);
    }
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
