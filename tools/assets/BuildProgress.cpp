/*
 * Counts finished steps and words them for the toolkit's progress line: a bar redrawn at each
 * start and finish on a terminal, one line per finished step elsewhere. A finish names its step
 * from what the last start stored, so steps must be reported one at a time, start first.
 */
#include "BuildProgress.h"

#include <cstdio>

namespace assets {

BuildProgress::BuildProgress(int total, bool quiet) : line_(!quiet), total_(total) {}

std::string BuildProgress::barLine(const std::string& name) const {
    char counts[64];
    std::snprintf(counts, sizeof counts, " %d/%d ", finished_, total_);
    return toolkit::Progress::bar(static_cast<std::size_t>(finished_), static_cast<std::size_t>(total_)) + counts +
           name.substr(0, 40);
}

void BuildProgress::start(const std::string& name) {
    current_ = name;
    if (line_.terminal()) line_.show(barLine(name));
}

void BuildProgress::finish(const std::string& note) {
    // Counted before drawing, so the last step shows the full total.
    ++finished_;
    if (line_.terminal()) {
        // The note is left out here; only the line-by-line form carries it.
        line_.show(barLine(current_));
    } else {
        char counts[64];
        std::snprintf(counts, sizeof counts, "[%d/%d] ", finished_, total_);
        line_.show(counts + current_ + (note.empty() ? "" : ": ") + note);
    }
}

void BuildProgress::say(const std::string& line) { line_.say(line); }

void BuildProgress::done() { line_.finish(); }

}  // namespace assets
