/*
 * Reports a build's steps on stderr in a mode fixed at construction: start() stores the step's
 * name for finish() and say() to show again, and quiet mode silences everything except say().
 */
#include "Progress.h"

#include <unistd.h>

namespace assets {

Progress::Progress(int total, bool quiet) : total_(total), quiet_(quiet), terminal_(isatty(2) == 1) {}

void Progress::draw(const std::string& name) {
    constexpr int kWidth = 30;
    // Integer division rounds down: 12 of 40 gives 9 marks of 30. A total of zero shows a full
    // bar.
    const int filled = total_ > 0 ? finished_ * kWidth / total_ : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    // Padding and cutting the name to 40 characters lets a short name cover a longer one drawn
    // before it.
    std::fprintf(stderr, "\r[%s] %d/%d %-40.40s", bar.c_str(), finished_, total_, name.c_str());
    std::fflush(stderr);
}

void Progress::start(const std::string& name) {
    current_ = name;
    if (!quiet_ && terminal_) draw(name);
}

void Progress::finish(const std::string& note) {
    ++finished_;
    if (quiet_) return;
    if (terminal_) {
        draw(current_);
    } else {
        std::fprintf(stderr, "[%d/%d] %s%s%s\n", finished_, total_, current_.c_str(), note.empty() ? "" : ": ",
                     note.c_str());
    }
}

void Progress::say(const std::string& line) {
    if (terminal_ && !quiet_) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s\n", line.c_str());
    if (terminal_ && !quiet_) draw(current_);
}

void Progress::done() {
    if (!quiet_ && terminal_) std::fputs("\n", stderr);
}

}  // namespace assets
