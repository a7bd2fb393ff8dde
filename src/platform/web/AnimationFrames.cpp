/*
 * Packs the step and its context into a heap record that the browser hands back on each animation
 * frame.
 */
#include "platform/web/AnimationFrames.h"

#include <emscripten/html5.h>

namespace platform {

namespace {

struct Loop {
    AnimationStep step = nullptr;
    void* context = nullptr;
};

EM_BOOL onAnimationFrame(double timeMs, void* loop) {
    auto* l = static_cast<Loop*>(loop);
    if (l->step(timeMs, l->context)) return EM_TRUE;
    // The last frame frees the record, since EM_FALSE ends the loop.
    delete l;
    return EM_FALSE;
}

}  // namespace

void runOnAnimationFrames(AnimationStep step, void* context) {
    emscripten_request_animation_frame_loop(onAnimationFrame, new Loop{step, context});
}

}  // namespace platform
