/*
 * Checks frame timing in milliseconds: a tick turns the distance from lastTick into a delta, a
 * period in seconds and a running scene time, and a stepped clock gives repeatable times at a set
 * frame rate. The tests set lastTick before the first tick, because the delta is measured from it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/FrameClock.h"
#include "platform/TickCount.h"

namespace {

using platform::FrameClock;
using platform::tickFrameClock;

TEST(FrameClock, TickTakesDeltaAndPeriod) {
    FrameClock clock;
    clock.lastTick = 1000;
    tickFrameClock(clock, 1016);
    EXPECT_EQ(clock.now, 1016u);
    EXPECT_EQ(clock.lastTick, 1016u);
    EXPECT_EQ(clock.delta, 16u);
    EXPECT_EQ(clock.sceneElapsed, 16u);
    // The period goes through the rate: 1 / float(1000 / 16), in double, rounded to float.
    EXPECT_EQ(clock.period, static_cast<float>(1.0 / static_cast<double>(static_cast<float>(1000.0 / 16.0))));
    EXPECT_NEAR(clock.period, 0.016f, 1e-6f);
}

TEST(FrameClock, ZeroDeltaLeavesSceneTimeAndGivesZeroPeriod) {
    FrameClock clock;
    clock.lastTick = 5000;
    clock.sceneElapsed = 77;
    tickFrameClock(clock, 5000);
    EXPECT_EQ(clock.delta, 0u);
    EXPECT_EQ(clock.sceneElapsed, 77u);
    EXPECT_EQ(clock.period, 0.0f);
    // Negative zero compares equal to 0.0f, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(clock.period));
}

TEST(FrameClock, DeltaIsTrueAcrossTheWrapOfTheTickCount) {
    FrameClock clock;
    clock.lastTick = 0xFFFFFFF0u;
    clock.sceneElapsed = 0xFFFFFFFFu;
    tickFrameClock(clock, 0x00000010u);
    // Unsigned subtraction carries over the wrap: 0x10 - 0xFFFFFFF0 is 0x20, so 32 ms have passed.
    EXPECT_EQ(clock.delta, 0x20u);
    EXPECT_EQ(clock.sceneElapsed, 0x1Fu);  // wraps like the tick count
    EXPECT_NEAR(clock.period, 0.032f, 1e-6f);
}

TEST(FrameClock, SceneElapsedSumsDeltasUntilReset) {
    FrameClock clock;
    clock.lastTick = 100;
    for (std::uint32_t t : {110u, 130u, 160u}) tickFrameClock(clock, t);
    EXPECT_EQ(clock.sceneElapsed, 60u);
    clock.sceneElapsed = 0;  // a scene start
    tickFrameClock(clock, 170);
    EXPECT_EQ(clock.sceneElapsed, 10u);
}

TEST(SteppedClock, SixtyStepsAtSixtyFpsAreExactlyOneSecond) {
    platform::SteppedClock clock(3'600'000, 60);
    std::uint32_t previous = clock.now();
    for (int i = 0; i < 60; ++i) {
        clock.step();
        const std::uint32_t d = clock.now() - previous;
        // A frame lasts 1000 / 60 = 16.67 ms, so whole ticks alternate between 16 and 17 without
        // drifting from the exact second.
        EXPECT_TRUE(d == 16u || d == 17u) << d;
        previous = clock.now();
    }
    EXPECT_EQ(clock.now(), 3'601'000u);
}

TEST(TickCount, InstalledSourceReplacesTheSystemClock) {
    platform::SteppedClock clock(42, 60);
    platform::TickSource* previous = platform::setTickSource(&clock);
    EXPECT_EQ(platform::tickCount(), 42u);
    // The stepped clock is a local, so the previous source must be back before it goes out of
    // scope.
    platform::setTickSource(previous);
}

}  // namespace
