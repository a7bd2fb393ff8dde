#pragma once
// The quit request: stands in for posting the quit message. Whoever decides the run is over (Escape, the window
// closing, a failure that makes the run pointless) posts it; the main loop sees it at its next pass, after the
// frame in progress. The first exit code posted wins: an error (1) posted before a plain quit (0) stays 1.

namespace platform {

constexpr int ExitNormal = 0;
constexpr int ExitError = 1;

void postQuitMessage(int exitCode);
bool quitPosted();
int quitExitCode();
// Forgets a posted quit (tests, and a new run in the same process).
void clearQuitRequest();

}  // namespace platform
