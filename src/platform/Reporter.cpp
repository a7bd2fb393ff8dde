/*
 * Routes messages through one process-wide pointer, where null stands for the built-in stderr
 * reporter.
 */
#include "platform/Reporter.h"

#include <cstdio>

namespace platform {

namespace {
StderrReporter stderrReporter;
Reporter* installed = nullptr;
}  // namespace

void StderrReporter::show(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

Reporter& reporter() {
    return installed ? *installed : stderrReporter;
}

// The returned pointer can be passed back later to undo the change, even when it is null.
Reporter* setReporter(Reporter* next) {
    Reporter* previous = installed;
    installed = next;
    return previous;
}

}  // namespace platform
