#include "platform/FrameClock.h"

namespace platform {

void tickFrameClock(FrameClock& clock, std::uint32_t t) {
    const std::uint32_t d = t - clock.lastTick;
    // The period goes through the frame rate, as the production always computed it: 1000 / d in double,
    // rounded to float (d = 0 gives +infinity), and back. A rate of exactly 0 cannot come from a 32-bit d,
    // but is kept as 1 like the original guard.
    float rate = static_cast<float>(1000.0 / static_cast<double>(d));
    if (rate == 0.0f) rate = 1.0f;
    clock.lastTick = t;
    clock.sceneElapsed += d;
    clock.now = t;
    clock.delta = d;
    clock.period = static_cast<float>(1.0 / static_cast<double>(rate));
}

}  // namespace platform
