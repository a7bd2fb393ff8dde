#pragma once
// The progress bar of a build, on stderr: one line redrawn in place on a terminal ("[#####.....] 12/40 name"),
// one line per finished step otherwise (logs, tests), so a long build always shows where it is.

#include <cstdio>
#include <string>

namespace assets {

class Progress {
public:
    Progress(int total, bool quiet);
    // A step starts: the bar shows its name.
    void start(const std::string& name);
    // The running step finished; `note` (may be empty) is said after its name, e.g. "up to date".
    void finish(const std::string& note);
    // A message that must not be overwritten by the bar.
    void say(const std::string& line);
    void done();

private:
    void draw(const std::string& name);
    int total_;
    int finished_ = 0;
    bool quiet_;
    bool terminal_;
    std::string current_;
};

}  // namespace assets
