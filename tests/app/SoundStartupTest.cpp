/*
 * Starts the sound system under forced failures and checks who hears of it. A system that cannot
 * be made gives a null result and one report to the RecordingReporter, while a missing sound card
 * still gives a working system and at most a line on stderr. The reporter is made before each
 * start so that it is there to catch the report.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/SoundStartup.h"
#include "support/EnvironmentVariable.h"
#include "support/RecordingReporter.h"

namespace {

using sound::SoundSystem;
using testing_support::EnvironmentVariable;
using testing_support::RecordingReporter;

TEST(SoundStartup, ASoundSystemThatCannotBeMadeIsShownCaptionedSoundError) {
    const struct {
        sound::InjectedFailures failures;
        const char* text;
    } cases[] = {
        {{.create = 23, .init = sound::Ok}, "Can not create system."},
        {{.create = sound::Ok, .init = 37}, "Can not init. init failed on purpose (a test asked for it)"},
    };
    for (const auto& c : cases) {
        RecordingReporter reporter;
        // Set anew for each start: the first case fails at create, the second passes create and
        // fails at init.
        SoundSystem::injectFailures(c.failures);
        // Started with quiet true, and still reported: quiet does not hold back errors.
        EXPECT_EQ(app::startSoundSystem(true, sound::OutputMode::Offline), nullptr);
        ASSERT_EQ(reporter.count(), 1u);
        EXPECT_EQ(reporter.reports()[0].caption, "Sound error");
        EXPECT_EQ(reporter.reports()[0].text, c.text);
    }
}

TEST(SoundStartup, NoSoundCardIsAWarningThatQuietSilences) {
    EnvironmentVariable driver("SDL_AUDIODRIVER", "no-such-driver");
    for (const bool quiet : {false, true}) {
        RecordingReporter reporter;
        testing::internal::CaptureStderr();
        auto system = app::startSoundSystem(quiet);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->outputDriver(), "dummy");
        EXPECT_EQ(reporter.count(), 0u) << "a warning, not an error";
        if (quiet) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(said.rfind("sound: no sound card (", 0), 0u) << said;
        }
    }
}

}  // namespace
