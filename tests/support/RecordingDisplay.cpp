/*
 * Puts a recording driver behind the global display for the object's lifetime and keeps a pointer
 * to its device.
 */
#include "support/RecordingDisplay.h"

#include "platform/QuitRequest.h"

namespace testing_support {

RecordingDisplay::RecordingDisplay() {
    auto driver = std::make_unique<gfx::RecordingDriver>();
    gfx::RecordingDriver* raw = driver.get();
    display::Display::attachDriver(std::move(driver));
    display::initDisplay(gfx::kScreenMode);
    device_ = raw->lastDevice;
    // Set-up itself makes device calls, which would otherwise mix with the test's own.
    device_->clearCalls();
    reporter_.clear();
    platform::clearQuitRequest();
}

RecordingDisplay::~RecordingDisplay() {
    display::releaseDisplay();
    platform::clearQuitRequest();
}

}  // namespace testing_support
