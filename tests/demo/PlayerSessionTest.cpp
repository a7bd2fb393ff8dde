/*
 * Runs whole player sessions on a recording driver and checks start-up, the virtual clock, scene
 * numbering, failed starts and the exit code. A session is built from options, started with a
 * driver it takes over, stepped with frame() and ended with stop(). A listener logs what could be
 * seen at each present, which lets the tests check the order of events inside start(). Device,
 * quit request, injected sound failures and environment are shared by the whole process, so tests
 * that change them also restore them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/PlayerSession.h"
#include "display/Display.h"
#include "gfx/RecordingDevice.h"
#include "platform/QuitRequest.h"
#include "support/EnvironmentVariable.h"
#include "support/RecordingReporter.h"

namespace {

using demo::PlayerSession;
using demo::SceneKind;

constexpr std::uint32_t kStart = platform::kVirtualClockStart;

// What the session showed its listener: each frame's number, the tick count then, and whether the sound
// system existed yet.
struct FrameLog final : demo::FrameListener {
    // The null check covers the time before the rig has filled in the session pointer; the tick
    // count is read here because it already includes the frame being presented.
    void framePresented(std::uint64_t index) override {
        frames.push_back(index);
        ticks.push_back(platform::tickCount());
        soundReady.push_back(session && session->soundSystem() != nullptr);
    }
    // Not owned; SessionRig sets it after the session has been built.
    PlayerSession* session = nullptr;
    std::vector<std::uint64_t> frames;
    std::vector<std::uint32_t> ticks;
    std::vector<bool> soundReady;
};

// Member order matters. The working directory changes before the session exists, and since members
// are destroyed in reverse, the session goes before the log it holds as its listener and before
// the reporter.
struct SessionRig {
    explicit SessionRig(int fps, sound::OutputMode output = sound::OutputMode::Offline, bool quiet = false)
        : cwd(demo_testing::fixtureDir()) {
        demo::SessionOptions options;
        options.soundOutput = output;
        options.virtualFps = fps;
        options.listener = &log;
        options.quiet = quiet;
        session = std::make_unique<PlayerSession>(options);
        log.session = session.get();
    }
    int start() {
        auto made = std::make_unique<gfx::RecordingDriver>();
        // The raw pointer is taken before the move, because ownership passes to the session; it
        // serves to read the recorded calls while the session lives.
        driver = made.get();
        return session->start(std::move(made));
    }

    testing_support::WorkingDirectory cwd;
    testing_support::RecordingReporter reporter;
    FrameLog log;
    std::unique_ptr<PlayerSession> session;
    gfx::RecordingDriver* driver = nullptr;
};

// Clock reading after a number of presents. Multiplying before dividing loses less than a
// millisecond in total, however many frames have passed: at 30 fps, 2 presents give 2000 / 30 = 66
// ms and 3 give exactly 100. The 64-bit product leaves room for long runs.
std::uint32_t virtualTime(std::uint64_t presented, int fps) {
    return kStart + static_cast<std::uint32_t>(presented * 1000 / static_cast<std::uint64_t>(fps));
}

TEST(PlayerSession, StartUpPresentsThreeBlackFramesAndMakesTheSoundBetweenThem) {
    SessionRig rig(30);
    ASSERT_EQ(rig.start(), 0);
    EXPECT_EQ(rig.log.frames, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(rig.log.soundReady, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(rig.driver->lastDevice->count("present"), 3u);
    EXPECT_EQ(rig.session->currentScene(), SceneKind::OpeningSequence);
    EXPECT_TRUE(rig.session->demo()->state()->channels[demo::kBackgroundSound].isPlaying())
        << "the background sound started";
    // The 200 ms pause costs no time on the virtual clock: loading ends two frames in, the first tick is taken
    // after the third start-up frame.
    const platform::FrameClock& clock = rig.session->frameClock();
    EXPECT_EQ(clock.now, virtualTime(3, 30));
    EXPECT_EQ(rig.session->stop(), platform::ExitNormal);
    EXPECT_EQ(rig.reporter.count(), 0u);
}

// A driver that must not block starts in two steps with its own wait between them, and gets the same run: the
// same device calls, frames and first scene as start gives.
TEST(PlayerSession, StartInStepsIsTheSameStart) {
    SessionRig whole(60);
    ASSERT_EQ(whole.start(), 0);
    for (int i = 0; i < 20; ++i) whole.session->frame();
    // Copied before stop(), so that the comparison covers the start and the 20 frames and nothing
    // from shutting down.
    const std::vector<std::string> wholeCalls = whole.driver->lastDevice->callStrings();
    whole.session->stop();

    SessionRig stepped(60);
    auto made = std::make_unique<gfx::RecordingDriver>();
    stepped.driver = made.get();
    ASSERT_EQ(stepped.session->beginStart(std::move(made)), 0);
    EXPECT_EQ(stepped.log.frames, (std::vector<std::uint64_t>{0, 1})) << "the black frames before the sound";
    EXPECT_NE(stepped.session->soundSystem(), nullptr);
    EXPECT_EQ(stepped.session->demo(), nullptr) << "nothing loaded before the pause";
    EXPECT_EQ(stepped.session->startPauseMs(), 0u) << "the virtual clock does not pause";
    stepped.session->frame();  // too early: draws nothing
    EXPECT_EQ(stepped.session->presentedFrames(), 2u);
    stepped.session->finishStart();
    EXPECT_EQ(stepped.session->currentScene(), SceneKind::OpeningSequence);
    for (int i = 0; i < 20; ++i) stepped.session->frame();
    EXPECT_EQ(stepped.driver->lastDevice->callStrings(), wholeCalls);
    EXPECT_EQ(stepped.session->stop(), platform::ExitNormal);

    // On the system's clock the pause is the production's 200 ms, left to the caller.
    SessionRig live(0);
    auto liveDriver = std::make_unique<gfx::RecordingDriver>();
    ASSERT_EQ(live.session->beginStart(std::move(liveDriver)), 0);
    EXPECT_EQ(live.session->startPauseMs(), PlayerSession::kStartPauseMs);
    EXPECT_EQ(PlayerSession::kStartPauseMs, 200u);
    live.session->stop();
}

// Time moves only at a present, by floor(p x 1000 / fps) from the start, without drift however long the run.
TEST(PlayerSession, VirtualClockReadsTheFramesPresentedSoFar) {
    for (int fps : {24, 30, 60, 144}) {
        SessionRig rig(fps);
        ASSERT_EQ(rig.start(), 0);
        for (int i = 0; i < 500 && !rig.session->ended(); ++i) rig.session->frame();
        const std::uint64_t presented = rig.session->presentedFrames();
        // The 3 start-up frames plus the 500 run here; a session that ended early would fail at
        // this point.
        ASSERT_EQ(presented, 503u) << fps;
        for (std::uint64_t p = 0; p < presented; ++p)
            ASSERT_EQ(rig.log.ticks[p], virtualTime(p + 1, fps)) << "fps " << fps << ", frame " << p;
        // During a frame the clock was ticked before that frame's present: it describes the previous frame.
        EXPECT_EQ(rig.session->frameClock().now, virtualTime(presented - 1, fps)) << fps;
        // The delta is the difference of two rounded-down times, not a constant: at 60 fps the
        // readings 0, 16, 33, 50 give steps of 16, 17 and 17.
        EXPECT_EQ(rig.session->frameClock().delta, virtualTime(presented - 1, fps) - virtualTime(presented - 2, fps));
    }
}

TEST(PlayerSession, ScenesAreNumberedInPresentedFrames) {
    SessionRig rig(60);
    ASSERT_EQ(rig.start(), 0);
    for (int i = 0; i < 10; ++i) rig.session->frame();
    const std::vector<demo::SceneFrames> scenes = rig.session->scenes();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].kind, SceneKind::OpeningSequence);
    // The black start-up frames belong to no scene, so the first scene begins at the index after
    // them.
    EXPECT_EQ(scenes[0].firstFrame, PlayerSession::kStartupFrames);
    EXPECT_EQ(scenes[0].frames, 10u);
}

// One way for a start to fail, with the exit code and the report it must give. The caption has to
// match exactly, while the text need only occur within the report.
struct FailedStart {
    const char* name;
    bool refuseDevice;
    sound::InjectedFailures sound;
    int exitCode;
    const char* caption;
    const char* text;
};

TEST(PlayerSession, StartThatCannotGoOnSaysWhyAndLeavesNothingMade) {
    const FailedStart cases[] = {
        {"no device", true, {}, platform::ExitError, "Display", "No graphics device"},
        {"no sound system", false, {.create = 23, .init = sound::Ok}, demo::ExitNoSound, "Sound error",
         "Can not create system."},
        {"sound system refuses init", false, {.create = sound::Ok, .init = 37}, demo::ExitNoSound, "Sound error",
         "Can not init. init failed on purpose (a test asked for it)"},
    };
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(60);
        auto driver = std::make_unique<gfx::RecordingDriver>();
        // Both results are made to fail, so neither kind of device can be had.
        if (c.refuseDevice) driver->hardwareResult = driver->softwareResult = gfx::Fail;
        sound::SoundSystem::injectFailures(c.sound);
        EXPECT_EQ(rig.session->start(std::move(driver)), c.exitCode);
        // The injected codes live outside the session, so they are taken back at once; otherwise
        // the next case would inherit them.
        sound::SoundSystem::injectFailures({});
        EXPECT_FALSE(display::Display::hasDevice());
        EXPECT_EQ(rig.session->soundSystem(), nullptr);
        bool said = false;
        for (const auto& r : rig.reporter.reports())
            said = said || (r.caption == c.caption && r.text.find(c.text) != std::string::npos);
        EXPECT_TRUE(said) << "expected \"" << c.caption << "\": \"" << c.text << "\"";
        EXPECT_TRUE(rig.session->ended());
    }
}

TEST(PlayerSession, NoSoundCardIsAWarningThatQuietSilences) {
    // Declared outside the loop so that both passes run with a driver name SDL does not know.
    testing_support::EnvironmentVariable audio("SDL_AUDIODRIVER", "no-such-audio-driver");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        SessionRig rig(60, sound::OutputMode::Live, quiet);
        testing::internal::CaptureStderr();
        const int started = rig.start();
        // The capture ends before the first assertion, because a failing ASSERT returns from the
        // test and would leave stderr captured.
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(started, 0);
        EXPECT_EQ(rig.session->soundSystem()->outputDriver(), "dummy");
        EXPECT_EQ(rig.reporter.count(), 0u) << "a warning, not an error";
        if (quiet) {
            EXPECT_EQ(said, "");
        } else {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the reason in the brackets is left open.
            EXPECT_EQ(said.rfind("sound: no sound card (", 0), 0u) << said;
        }
        rig.session->stop();
    }
}

TEST(PlayerSession, RunEndedByAnErrorStopsWithExitCodeOne) {
    SessionRig rig(60);
    ASSERT_EQ(rig.start(), 0);
    rig.session->frame();
    platform::postQuitMessage(platform::ExitError);
    EXPECT_TRUE(rig.session->ended());
    EXPECT_EQ(rig.session->stop(), platform::ExitError);
    EXPECT_EQ(rig.session->stop(), platform::ExitError) << "a second stop tells the same";
    // The request outlives the session, and a later session would see itself as ended if it stayed
    // posted.
    platform::clearQuitRequest();
}

}  // namespace
