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

// The director on an offline sound system (no sound card needed) drawing on `device`, built with createDemo in
// the working directory, and torn down as the session does: sound first, then the demo state.
struct OfflineDemo {
    explicit OfflineDemo(gfx::Device& device) {
        sound::SoundSystem::create(&sounds);
        sounds->init(100, sound::OutputMode::Offline);
        demo = std::make_unique<demo::DemoMain>(clock, sounds.get(), device);
        demo->createDemo();
    }
    ~OfflineDemo() {
        sounds->release();
        demo->destroyDemo();
    }
    OfflineDemo(const OfflineDemo&) = delete;
    OfflineDemo& operator=(const OfflineDemo&) = delete;

    std::unique_ptr<sound::SoundSystem> sounds;
    platform::FrameClock clock;
    std::unique_ptr<demo::DemoMain> demo;
};

// Installs a tick source for its life.
class ScopedTickSource {
public:
    explicit ScopedTickSource(platform::TickSource* source) : previous_(platform::setTickSource(source)) {}
    ~ScopedTickSource() { platform::setTickSource(previous_); }
    ScopedTickSource(const ScopedTickSource&) = delete;
    ScopedTickSource& operator=(const ScopedTickSource&) = delete;

private:
    platform::TickSource* previous_;
};

// Puts the shared random source back to its start, so every run draws the same numbers.
struct FreshRandom {
    FreshRandom() { surfaces::randomSource().state = 1; }
};

struct DirectorRig {
    static constexpr std::uint32_t kStart = 3'600'000;

    DirectorRig() : cwd(fixtureDir()), stepped(kStart, 60), ticks(&stepped) {
        platform::tickFrameClock(clock, platform::tickCount());
        display.device().clearCalls();
        display.reporter().clear();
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
    ScopedTickSource ticks;
    FreshRandom random;
    OfflineDemo offline{display.device()};
    platform::FrameClock& clock = offline.clock;
    demo::DemoMain* demo = offline.demo.get();
};

}  // namespace demo_testing
