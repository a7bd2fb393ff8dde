#pragma once
// The web player's main loop: a step run once per animation frame of the page (requestAnimationFrame: before
// each repaint, normally at the display's refresh rate, paused by the browser while the page is hidden). The
// step returns whether to go on. Nothing waits or blocks: the page's thread returns to the browser between
// steps, which then shows what the step drew.

namespace platform {

using AnimationStep = bool (*)(double timeMs, void* context);

// Runs `step` from the next animation frame on, until it returns false.
void runOnAnimationFrames(AnimationStep step, void* context);

}  // namespace platform
