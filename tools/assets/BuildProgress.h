#pragma once
// The progress bar of a build, on stderr: one line redrawn in place on a terminal ("[#####.....] 12/40 name"),
// one line per finished step otherwise (logs, tests: "[12/40] name: built"), so a long build always shows where
// it is. The line itself is the toolkit's (toolkit/Progress.h); this counts the steps.

#include <string>

#include "toolkit/Progress.h"

namespace assets {

class BuildProgress {
public:
    BuildProgress(int total, bool quiet);
    // A step starts: the bar shows its name.
    void start(const std::string& name);
    // The running step finished; `note` (may be empty) is said after its name, e.g. "up to date".
    void finish(const std::string& note);
    // A message that must not be overwritten by the bar (shown even when quiet).
    void say(const std::string& line);
    void done();

private:
    std::string barLine(const std::string& name) const;
    toolkit::Progress line_;
    int total_;
    int finished_ = 0;
    std::string current_;
};

}  // namespace assets
