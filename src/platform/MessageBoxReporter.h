#pragma once
// Reports as modal SDL message boxes with one OK button, for interactive runs with a display. The box blocks
// the frame loop until dismissed, as the production's boxes always did. If a box cannot be shown (no video),
// the report goes to stderr instead, so nothing is ever lost.

#include "platform/Reporter.h"

namespace platform {

class MessageBoxReporter final : public Reporter {
public:
    void show(const std::string& caption, const std::string& text) override;
};

}  // namespace platform
