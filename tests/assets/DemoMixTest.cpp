#include <gtest/gtest.h>

#include <cmath>

#include "DemoMix.h"
#include "gfx/SoftDriver.h"
#include "support/RecordingReporter.h"

namespace {

std::string fixtureRoot() { return std::string(TESSARY_TEST_SOURCE_DIR) + "/fixtures"; }

// The mix's shape: every presented frame owns its share of the samples, as in a capture, so the mix is as long
// as the video; the first three frames are silent (the demo has not started), then the background plays.
void expectTheShapeOfACapture(const assets::DemoMixResult& mix) {
    ASSERT_EQ(mix.scenes.size(), 4u);
    EXPECT_EQ(mix.stereo.size() / 2, mix.videoFrames * 44100 / 60);
    const assets::MixedScene& last = mix.scenes.back();
    EXPECT_EQ(last.firstSample + last.samples, mix.stereo.size() / 2);
    EXPECT_EQ(mix.scenes.front().firstSample, 3u * 44100 / 60);
    const std::size_t startup = 3 * 44100 / 60;
    double before = 0.0, after = 0.0;
    for (std::size_t i = 0; i < startup * 2; ++i) before += std::fabs(mix.stereo[i]);
    for (std::size_t i = startup * 2; i < startup * 2 + 44100; ++i) after += std::fabs(mix.stereo[i]);
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(after, 0.0);
}

TEST(DemoMix, TheFixtureMixIsAsLongAsItsVideoAndStartsWithTheDemo) {
    testing_support::RecordingReporter reporter;
    assets::DemoMixResult mix;
    std::string error;
    ASSERT_TRUE(assets::mixWholeDemo(fixtureRoot(), 60, &mix, &error)) << error;
    EXPECT_EQ(reporter.count(), 0u);
    expectTheShapeOfACapture(mix);
}

// A whole run on the CPU device, which draws every pixel: kept out of the sanitizer pass with the other whole
// runs (its suite name says so).
TEST(WholeRunDemoMix, TheNullDeviceGivesTheMixAndTheScenesADrawingDeviceGives) {
    testing_support::RecordingReporter reporter;
    assets::DemoMixResult silent, drawn;
    std::string error;
    ASSERT_TRUE(assets::mixWholeDemo(fixtureRoot(), 60, &silent, &error)) << error;
    ASSERT_TRUE(assets::mixWholeDemo(fixtureRoot(), 60, &drawn, &error, std::make_unique<gfx::SoftDriver>(nullptr)))
        << error;
    EXPECT_EQ(reporter.count(), 0u);
    expectTheShapeOfACapture(drawn);
    ASSERT_EQ(silent.scenes.size(), drawn.scenes.size());
    for (std::size_t i = 0; i < silent.scenes.size(); ++i) {
        EXPECT_EQ(silent.scenes[i].kind, drawn.scenes[i].kind);
        EXPECT_EQ(silent.scenes[i].firstSample, drawn.scenes[i].firstSample);
        EXPECT_EQ(silent.scenes[i].samples, drawn.scenes[i].samples);
    }
    EXPECT_EQ(silent.videoFrames, drawn.videoFrames);
    EXPECT_TRUE(silent.stereo == drawn.stereo) << "the same samples, bit for bit";
}

TEST(DemoMix, AFolderWithoutAProductionIsReported) {
    testing_support::RecordingReporter reporter;
    assets::DemoMixResult mix;
    std::string error;
    EXPECT_FALSE(assets::mixWholeDemo("/nonexistent-tessary-folder", 60, &mix, &error));
    EXPECT_NE(error.find("/nonexistent-tessary-folder"), std::string::npos) << error;
}

}  // namespace
