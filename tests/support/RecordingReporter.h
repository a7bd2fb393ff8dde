#pragma once
// Installs itself as the reporter for its lifetime and keeps every report, so tests can check captions and
// texts of assertion reports and message boxes.

#include <string>
#include <vector>

#include "platform/Reporter.h"

namespace testing_support {

struct Report {
    std::string caption;
    std::string text;
};

class RecordingReporter final : public platform::Reporter {
public:
    RecordingReporter();
    ~RecordingReporter() override;
    RecordingReporter(const RecordingReporter&) = delete;
    RecordingReporter& operator=(const RecordingReporter&) = delete;

    void show(const std::string& caption, const std::string& text) override;

    const std::vector<Report>& reports() const { return reports_; }
    std::size_t count() const { return reports_.size(); }
    // Assertion reports whose message (the text before "\n\nFile : ") equals `message`.
    std::size_t countAsserts(const std::string& message) const;
    // The message part of every "Assert" report, in order.
    std::vector<std::string> assertMessages() const;
    void clear() { reports_.clear(); }

private:
    std::vector<Report> reports_;
    platform::Reporter* previous_;
};

}  // namespace testing_support
