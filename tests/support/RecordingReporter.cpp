/*
 * Collects reports in memory while standing in for the previous reporter, and picks assertion
 * messages out of them.
 */
#include "support/RecordingReporter.h"

namespace testing_support {

// Remembers the reporter it displaces, so nested recorders must be destroyed in reverse order of
// creation.
RecordingReporter::RecordingReporter() : previous_(platform::setReporter(this)) {}

RecordingReporter::~RecordingReporter() { platform::setReporter(previous_); }

void RecordingReporter::show(const std::string& caption, const std::string& text) {
    reports_.push_back({caption, text});
}

std::vector<std::string> RecordingReporter::assertMessages() const {
    std::vector<std::string> out;
    for (const Report& r : reports_) {
        if (r.caption != "Assert") continue;
        const auto end = r.text.find("\n\nFile : ");
        // Without the marker, `end` is npos and the whole text is kept.
        out.push_back(r.text.substr(0, end));
    }
    return out;
}

std::size_t RecordingReporter::countAsserts(const std::string& message) const {
    std::size_t n = 0;
    for (const std::string& m : assertMessages()) n += m == message;
    return n;
}

}  // namespace testing_support
