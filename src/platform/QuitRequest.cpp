/*
 * Keeps one process-wide quit state, which later posts leave unchanged until it is cleared.
 */
#include "platform/QuitRequest.h"

namespace platform {

namespace {
struct QuitState {
    bool posted = false;
    int exitCode = ExitNormal;
} quit;
}  // namespace

void postQuitMessage(int exitCode) {
    // Tested before `posted` is set, otherwise no exit code would ever be stored.
    if (!quit.posted) quit.exitCode = exitCode;
    quit.posted = true;
}

bool quitPosted() {
    return quit.posted;
}

int quitExitCode() {
    return quit.exitCode;
}

void clearQuitRequest() {
    quit = QuitState{};
}

}  // namespace platform
