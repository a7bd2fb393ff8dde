#pragma once
// The player session: one run of the demo, from the graphics device to the shutdown, written once. The live
// window loop, capture, the whole-run benchmark and the end-to-end tests all drive it; what differs between
// them comes in as parameters: the driver that makes the device, the sound output (live or offline), the clock
// (the system's, or a virtual one that moves only when a frame is presented) and who is told of each presented
// frame.
//
// Start-up order (start): the driver is given to the display and the device made with its base state, two
// black frames, the sound system (100 channels), a 200 ms pause (on a virtual clock the pause takes no time
// and no frame), the demo with all its assets on that device, one more black frame, the first tick of the frame
// clock, the background sound, the opening sequence. frame() draws exactly one frame of the demo. Shutdown order
// (stop): the sound system, then the demo state (which gives its textures, canvases and brush back to the
// device), then the display.
//
// A driver that must not block (a web page, whose thread must return to the browser between frames) runs
// start-up in two steps instead of start: beginStart (up to the sound system), then a wait of startPauseMs()
// in frames of its own, then finishStart (the rest). start is exactly these with the pause slept.
//
// Frames are numbered from 0 at the first start-up black frame; every presented frame counts, so a run of the
// demo's N frames presents N + 3. On the virtual clock the tick count reads kVirtualClockStart +
// floor(p x 1000 / fps) ms, p being the number of frames presented so far: time moves only at a present and
// never drifts.
//
// What it does not do: windows, events, pacing, the About box (the live loop's), encoding (capture's).
//
// How it fails: start returns the exit code of a run that cannot start: ExitError when there is no graphics
// device (with a message naming why), ExitNoSound when the sound system cannot be made ("Can not create
// system." / "Can not init." with the sound system's reason, captioned "Sound error"); everything made so far is
// released again. A run that ended because of an error
// (a missing picture or font) gives ExitError from stop.
//
// Ownership and globals: the session owns the sound system, the frame clock, the director and (through the
// display) the device. It puts the shared random source back to its start, forgets an earlier quit request and,
// on a virtual clock, installs that clock as the tick source until stop.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo/DemoMain.h"
#include "gfx/Driver.h"
#include "platform/FrameClock.h"
#include "platform/TickCount.h"
#include "sound/SoundSystem.h"

namespace demo {

constexpr int ExitNoSound = 255;

// Told of each presented frame, start-up frames included.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    // Frame `index` (0: the first start-up frame) has just been presented; the back buffer still holds it.
    virtual void framePresented(std::uint64_t index) = 0;
};

struct SessionOptions {
    sound::OutputMode soundOutput = sound::OutputMode::Live;
    int virtualFps = 0;                 // > 0: the virtual clock at this many frames per second
    FrameListener* listener = nullptr;  // not owned; may be null
    DemoOptions demo;
    bool quiet = false;                 // no warnings on stderr (the sound system's "no sound card")

    // A run for a program that measures or records it: on the virtual clock at `fps`, the sound mixed offline,
    // no warnings.
    static SessionOptions offline(int fps, FrameListener* listener = nullptr) {
        SessionOptions o;
        o.soundOutput = sound::OutputMode::Offline;
        o.virtualFps = fps;
        o.listener = listener;
        o.quiet = true;
        return o;
    }
};

// The frames of one scene, in presented-frame numbers.
struct SceneFrames {
    SceneKind kind;
    std::uint64_t firstFrame;  // the first frame the scene's frame updates present
    std::uint64_t frames;      // how many they present
};

class PlayerSession {
public:
    // Frames presented before the demo's first frame: two black frames before the sound system, one after
    // loading.
    static constexpr std::uint64_t kStartupFrames = 3;
    // The pause between the sound system and loading, on the system's clock.
    static constexpr std::uint32_t kStartPauseMs = 200;

    explicit PlayerSession(SessionOptions options);
    ~PlayerSession();  // stops a started run
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Start-up, in the order above. 0 when the run can go on; otherwise its exit code (nothing left made).
    int start(std::unique_ptr<gfx::Driver> driver);
    // The same in steps: beginStart's result is start's; after 0, wait startPauseMs() (0 on the virtual clock)
    // and call finishStart, which cannot fail (missing assets are reported and end the run, as in start).
    int beginStart(std::unique_ptr<gfx::Driver> driver);
    std::uint32_t startPauseMs() const;
    void finishStart();
    // One frame of the demo (drawn and presented).
    void frame();
    // The director ended the run after the closing fade, or someone posted the quit request.
    bool ended() const;
    // Shutdown, in the order above; returns the run's exit code (again on later calls).
    int stop();

    // Frames presented so far, start-up frames included.
    std::uint64_t presentedFrames() const { return presented_; }
    // The scenes started so far with their frames; the last one runs to the latest presented frame.
    std::vector<SceneFrames> scenes() const;
    // The scene of the next frame (None before start).
    SceneKind currentScene() const;

    DemoMain* demo() { return demo_.get(); }
    // The device the demo draws with, from start to stop (null otherwise).
    gfx::Device* device() { return device_; }
    // The sound system, once made (null before and after the run).
    sound::SoundSystem* soundSystem() { return sounds_.get(); }
    platform::FrameClock& frameClock() { return clock_; }

private:
    void blackFrame();
    void presented();
    // Releases what start made, in the shutdown order.
    void shutDown();

    SessionOptions options_;
    std::unique_ptr<platform::SteppedClock> virtualClock_;
    platform::TickSource* previousTicks_ = nullptr;
    std::unique_ptr<sound::SoundSystem> sounds_;
    platform::FrameClock clock_;
    gfx::Device* device_ = nullptr;  // the display's, handed to the demo
    std::unique_ptr<DemoMain> demo_;
    std::uint64_t presented_ = 0;
    bool running_ = false;
    int exitCode_ = 0;
};

// Writes `scene <Name> first-frame <F> frames <N>` per scene, then `total frames <N>`.
void printSceneSummary(std::FILE* out, const std::vector<SceneFrames>& scenes, std::uint64_t totalFrames);

}  // namespace demo
