#pragma once
// A display whose device is a RecordingDevice, set up as the player sets up its own (initDisplay with
// 1024 x 768), with the set-up calls cleared from the record. Also records reports and forgets any quit
// request posted during the test. Use it as a fixture member or as a base of a test fixture.

#include "display/Display.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingReporter.h"

namespace testing_support {

class RecordingDisplay {
public:
    RecordingDisplay();
    ~RecordingDisplay();
    RecordingDisplay(const RecordingDisplay&) = delete;
    RecordingDisplay& operator=(const RecordingDisplay&) = delete;

    gfx::RecordingDevice& device() { return *device_; }
    RecordingReporter& reporter() { return reporter_; }

private:
    RecordingReporter reporter_;
    gfx::RecordingDevice* device_ = nullptr;
};

}  // namespace testing_support
