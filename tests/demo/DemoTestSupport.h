#pragma once
// A DemoMain built on the fixture production (tests/fixtures/Data) with a recording device, an offline sound
// system and a stepped clock, for driving the director frame by frame.

#include <memory>
#include <string>

#include "demo/DemoMain.h"
#include "platform/TickCount.h"
#include "sound/SoundSystem.h"
#include "support/RecordingDisplay.h"
#include "support/WorkingDirectory.h"
#include "surfaces/RandomSource.h"

namespace demo_testing {

inline bool samePlay(sound::ChannelId a, sound::ChannelId b) {
    return a.index == b.index && a.generation == b.generation;
}

inline std::string fixtureDir() { return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures"; }

struct DirectorRig {
    static constexpr std::uint32_t kStart = 3'600'000;

    DirectorRig() : cwd(fixtureDir()), stepped(kStart, 60) {
        previousTicks = platform::setTickSource(&stepped);
        surfaces::randomSource().state = 1;
        sound::SoundSystem::create(&sounds);
        sounds->init(100, sound::OutputMode::Offline);
        demo = std::make_unique<demo::DemoMain>(clock, sounds.get());
        demo->createDemo();
        platform::tickFrameClock(clock, platform::tickCount());
        display.device().clearCalls();
        display.reporter().clear();
    }
    ~DirectorRig() {
        sounds->release();
        demo->destroyDemo();
        platform::setTickSource(previousTicks);
    }
    // One frame, the clock moved on by one 60 fps step first; the device's record keeps only this frame.
    void frame() {
        display.device().clearCalls();
        stepped.step();
        demo->updateFrame();
    }
    demo::DemoState& state() { return *demo->state(); }

    testing_support::WorkingDirectory cwd;
    testing_support::RecordingDisplay display;
    platform::SteppedClock stepped;
    platform::TickSource* previousTicks = nullptr;
    platform::FrameClock clock;
    std::unique_ptr<sound::SoundSystem> sounds;
    std::unique_ptr<demo::DemoMain> demo;
};

}  // namespace demo_testing
