#pragma once
// What the player shows in each frame of a run, as far as the measurements need it: the scene, the picture,
// which of the demo's texts are written, and when the closing sequence's stills are held. Found by running the
// player itself over the production (on the null device, gfx/NullDevice.h, on the same virtual clock as a
// capture at that frame rate), so it matches a capture of the same Data frame for frame.
//
// How it fails: `readTimeline` returns false with a sentence when the player cannot start or its run ends in an
// error (its report is on stderr).

#include <cstdint>
#include <string>
#include <vector>

#include "demo/SceneSettings.h"

namespace measure {

// A text the player writes: where (canvas pixels, pen position), how large, and in which scene.
struct DemoText {
    const char* text;
    float x, y, size, brushScale;
    demo::SceneKind scene;
};

// The demo's texts (the title scene's and the frame update's), in the order the player writes them.
const std::vector<DemoText>& demoTexts();

struct FrameFacts {
    demo::SceneKind scene = demo::SceneKind::None;
    std::int32_t picture = 0;         // the sequence's frame index after the frame's playback
    std::uint32_t texts = 0;          // bit i: demoTexts()[i] is written in this frame
    bool repaintNext = false;         // the picture completed before its minimum time: the next frame repaints it
    bool sceneFinished = false;
    bool fading = false;              // the closing fade has begun darkening the painting
};

// A still of the closing sequence from its first completion to the last frame that shows it: every frame of
// the hold after `firstFrame` repaints it.
struct StillHold {
    int picture;
    std::uint64_t firstFrame;  // the frame that first completes it (with texts: the first frame of the texts)
    std::uint64_t lastFrame;   // the last frame before the next picture (the last still: before the texts, or
                               // with texts: before the fade)
    bool withTexts = false;    // the last still held under the closing's texts until the fade
};

struct Timeline {
    std::vector<FrameFacts> frames;  // by presented frame, start-up frames included
    std::vector<StillHold> holds;
};

// `root` holds Data/.
bool readTimeline(const std::string& root, int fps, Timeline* out, std::string* error);

}  // namespace measure
