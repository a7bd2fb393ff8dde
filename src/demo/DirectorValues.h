#pragma once
// The director's run-wide values, in one place. One instance per run, owned by DemoMain; the flags that
// change once per run (the cues, the first composite clear, the fade start) are never reset by a scene start.

#include <cstdint>

#include "demo/SceneSettings.h"

namespace demo {

struct DirectorValues {
    SceneKind sceneKind = SceneKind::None;
    bool sceneFinished = false;         // raised by playback or the title scene; read at the end of the frame
    std::uint32_t ringStepCount = 0;    // the title scene's ring steps; reset by every scene start
    std::uint32_t frameCount = 0;       // frames presented so far
    std::uint32_t fadeLevel = 0;        // 0..255: darkens the composite in the closing fade
    std::uint32_t fadeStartTime = 0;    // ms: first closing frame that saw the sequence finished
    bool fadeStarted = false;           // fadeStartTime has been taken (once per run)
    bool secondCuePending = true;       // sound 6 in the first frame of the second sequence
    bool closingCuePending = true;      // sound 7, 7 s into the closing fade
    bool compositeClearPending = true;  // the composite canvas is cleared in the run's first frame only
    bool quitRequested = false;         // ends the main loop after the frame that set it
};

}  // namespace demo
