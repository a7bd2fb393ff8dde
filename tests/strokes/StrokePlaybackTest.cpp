#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PaintingFixture.h"
#include "StrokeTestFiles.h"
#include "platform/QuitRequest.h"
#include "strokes/FileReader.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePlayback.h"
#include "support/WorkingDirectory.h"

namespace {

using strokes::playStrokeFrame;
using strokes::StrokeRecord;
using strokes::StrokeSet;
using strokes_test::PaintingFixture;
using strokes_test::ScratchDir;
using testing_support::WorkingDirectory;

std::array<char, 128> pattern(const char* text) {
    std::array<char, 128> out{};
    std::strncpy(out.data(), text, out.size() - 1);
    return out;
}

// `count` two-point strokes (four stamps each).
StrokeSet strokesOf(int count) {
    return StrokeSet(static_cast<std::size_t>(count),
                     StrokeRecord{surfaces::Color(0xFF406080u), {{10.0f, 10.0f}, {20.0f, 15.0f}}});
}

struct StrokePlayback : ::testing::Test, PaintingFixture {
    StrokePlayback() : PaintingFixture(200) { playback.startSequence(); }

    // Writes Data/<name>.stroke with the given number of strokes per level.
    void writePicture(const std::string& name, int level3, int level2 = 0, int level1 = 0) {
        std::filesystem::create_directories(dir.path() / "Data");
        const strokes::WriteResult r =
            strokes::writeStrokeFile(dir.file("Data/" + name + ".stroke"), strokesOf(level3), strokesOf(level2),
                                     strokesOf(level1));
        ASSERT_TRUE(r.ok) << r.error;
    }
    // One frame at clock time `now`; returns the number of stamps it drew.
    std::size_t frame() {
        device.clearCalls();
        const strokes::PlaybackSettings settings{nameFormat, minFrameTime, lastFrame, {strokeAlpha, 1.0f, 1.0f}};
        step = playStrokeFrame(playback, settings, tools, now);
        return device.count("drawPrimitive");
    }

    ScratchDir dir;
    WorkingDirectory cwd{dir.path()};
    std::uint32_t now = 0;
    std::array<char, 128> nameFormat = pattern("kir%02i");
    std::uint32_t minFrameTime = 300;
    std::uint32_t lastFrame = 58;
    std::uint8_t strokeAlpha = 230;
    strokes::PlaybackStep step;
    std::int32_t& frameIndex = playback.frameIndex;
    bool& parsePending = playback.parsePending;
    bool& fileLoaded = playback.fileLoaded;
    std::uint32_t& loadTime = playback.loadTime;
};

TEST(PictureFilePath, FormatsTheFrameNameIntoTheDataFolder) {
    char path[strokes::kMaxPicturePath + 1];
    struct Case {
        const char* format;
        int frame;
        const char* expected;
    };
    for (const Case& c : {Case{"kir%02i", 1, "Data//kir01.stroke"}, Case{"tst%02i", 88, "Data//tst88.stroke"},
                          Case{"k%i", 7, "Data//k7.stroke"}}) {
        strokes::pictureFilePath(pattern(c.format), c.frame, path);
        EXPECT_STREQ(path, c.expected);
    }
    // A long name is cut to 127 characters; a pattern without its terminating zero counts as empty.
    strokes::pictureFilePath(pattern(std::string(200, 'a').c_str()), 1, path);
    std::string expected = "Data//";
    expected.append(127, 'a').append(".stroke");
    EXPECT_EQ(std::string(path), expected);
    std::array<char, 128> unterminated;
    unterminated.fill('b');
    strokes::pictureFilePath(unterminated, 1, path);
    EXPECT_STREQ(path, "Data//.stroke");
}

TEST_F(StrokePlayback, FirstCallLoadsParsesAndPaints) {
    writePicture("kir01", 3, 2, 1);
    now = 5000;
    EXPECT_EQ(frame(), 24u);  // 6 strokes of 4 stamps
    EXPECT_TRUE(fileLoaded);
    EXPECT_EQ(loadTime, 5000u);
    // Completed at once, before the picture's minimum time: the next call paints it again from the block.
    EXPECT_TRUE(parsePending);
    EXPECT_EQ(frameIndex, 1);
    // One painting pass per call, opened by the presets and closed by playback.
    EXPECT_EQ(device.count("beginRenderToSurface"), 1u);
    EXPECT_EQ(device.count("endRenderToSurface"), 1u);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(StrokePlayback, EarlyCompletionRepaintsFromTheBlockUntilTheMinimumTimeHasPassed) {
    writePicture("kir01", 10, 10, 10);
    writePicture("kir02", 1);
    now = 1000;
    EXPECT_EQ(frame(), 120u);
    std::filesystem::remove(dir.file("Data/kir01.stroke"));  // a re-parse must not need the file
    now = 1299;
    EXPECT_EQ(frame(), 120u);
    EXPECT_EQ(frameIndex, 1);
    EXPECT_TRUE(parsePending);
    EXPECT_TRUE(fileLoaded);
    now = 1300;
    EXPECT_EQ(frame(), 120u);
    EXPECT_EQ(frameIndex, 2);
    EXPECT_TRUE(parsePending);
    EXPECT_FALSE(fileLoaded);
    now = 1301;
    EXPECT_EQ(frame(), 4u);  // kir02
    EXPECT_EQ(loadTime, 1301u);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(StrokePlayback, WithoutMinimumTimeEveryCompletionAdvances) {
    minFrameTime = 0;
    for (int i = 1; i <= 3; ++i) writePicture("kir0" + std::to_string(i), i);
    EXPECT_EQ(frame(), 4u);
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(frame(), 12u);
    EXPECT_EQ(frameIndex, 4);
}

TEST_F(StrokePlayback, ManyStrokesNeedSeveralCallsAndThenTheTimeCheck) {
    writePicture("kir01", 120);
    const struct {
        std::size_t stamps;
        bool parsePending;
    } calls[] = {{200, false}, {200, false}, {80, true}};
    for (const auto& c : calls) {
        EXPECT_EQ(frame(), c.stamps);
        EXPECT_EQ(parsePending, c.parsePending);
        EXPECT_TRUE(fileLoaded);
        EXPECT_EQ(frameIndex, 1);
    }
}

TEST_F(StrokePlayback, EmptyRecordsDoNotDelayCompletionAndTheirReportNamesTheFile) {
    minFrameTime = 0;
    std::filesystem::create_directories(dir.path() / "Data");
    StrokeSet level3 = strokesOf(1);
    std::vector<std::uint8_t> bytes = strokes::encodeStrokeFile(level3, {}, {});
    // Append a record of no points to level 3 by hand (the writer refuses to make one).
    bytes[0] = 2;
    const std::vector<std::uint8_t> empty = {0, 0, 0, 0, 0, 0, 0, 0xFF};
    bytes.insert(bytes.begin() + 4 + 8 + 16, empty.begin(), empty.end());
    dir.write("Data/kir01.stroke", bytes);
    EXPECT_EQ(frame(), 4u);
    EXPECT_EQ(frameIndex, 2);
    EXPECT_EQ(display.reporter().assertMessages(),
              std::vector<std::string>{
                  "A stroke record of 0 points: a record needs at least one. (reading \"Data/kir01.stroke\")"});
    EXPECT_NE(display.reporter().reports()[0].text.find("File : strokes/Stroke.cpp"), std::string::npos);
}

TEST_F(StrokePlayback, SaysWhichPictureACompletionMovedOnTo) {
    minFrameTime = 0;
    frameIndex = 47;
    for (int i = 47; i <= 51; ++i) writePicture("kir" + std::to_string(i), 1);
    for (int expected : {48, 49, 50, 51}) {
        frame();
        EXPECT_EQ(step.reachedPicture, expected);
        EXPECT_FALSE(step.sequenceFinished);
    }
    // A repaint of a picture that completed too early moves nowhere.
    minFrameTime = 300;
    now = 0;
    loadTime = 0;
    frame();
    EXPECT_EQ(step.reachedPicture, 0);
    EXPECT_EQ(frameIndex, 51);
}

TEST_F(StrokePlayback, LastPictureFinishesTheSceneAndIsLoadedAgain) {
    minFrameTime = 0;
    lastFrame = 2;
    frameIndex = 2;
    writePicture("kir02", 1);
    EXPECT_EQ(frame(), 4u);
    EXPECT_TRUE(step.sequenceFinished);
    EXPECT_EQ(step.reachedPicture, 3);
    EXPECT_EQ(frameIndex, 2);
    EXPECT_TRUE(parsePending);
    EXPECT_FALSE(fileLoaded);
    writePicture("kir02", 2);  // the next call reads the file again
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(frameIndex, 2);
}

TEST_F(StrokePlayback, MissingFileAsksToQuitAndRepaintsWhatTheBlockHeld) {
    minFrameTime = 0;
    writePicture("kir01", 2);
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(frameIndex, 2);
    now = 777;
    EXPECT_EQ(frame(), 8u);  // kir02 is missing: the block still holds kir01
    ASSERT_GE(display.reporter().count(), 1u);
    EXPECT_EQ(display.reporter().reports()[0].caption, "FileReader::open");
    EXPECT_EQ(display.reporter().reports()[0].text,
              "Error opening file \"Data/kir02.stroke\": No such file or directory");
    EXPECT_TRUE(platform::quitPosted());
    EXPECT_EQ(platform::quitExitCode(), platform::ExitError);
    EXPECT_EQ(loadTime, 777u);
    EXPECT_EQ(frameIndex, 3);
}

// Damaged files: each must be reported once per load, with its name, however many records are damaged and
// however often the picture is painted again from the block; the parse must not run past the file's own end.
struct DamagedFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t stamps;  // drawn at each paint
};

void PrintTo(const DamagedFile& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    return out;
}

std::vector<std::uint8_t> noise(std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

class DamagedPlayback : public StrokePlayback, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedPlayback, IsReportedOncePerLoadAndReadToItsOwnEndOnly) {
    // A long picture first, so that the block holds its bytes beyond the damaged file's end.
    writePicture("kir01", 200, 100, 100);
    minFrameTime = 0;
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(frameIndex, 2);
    display.reporter().clear();

    dir.write("Data/kir02.stroke", GetParam().bytes);
    minFrameTime = 300;
    loadTime = now = 1000;
    std::size_t stamps = 0;
    for (now = 1000; now < 1300; now += 16) {
        stamps = frame();
        if (GetParam().stamps < 1000) {
            EXPECT_EQ(stamps, GetParam().stamps) << "at " << now;
        }
    }
    const std::vector<testing_support::Report>& reports = display.reporter().reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].text.find("(reading \"Data/kir02.stroke\")"), std::string::npos) << reports[0].text;

    // The next load of the same file is reported again.
    display.reporter().clear();
    frameIndex = 2;
    fileLoaded = false;
    parsePending = true;
    frame();
    EXPECT_EQ(display.reporter().count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPlayback,
    ::testing::Values(
        // A set of two billion strokes in a 4-byte file.
        DamagedFile{"HugeCountInAFourByteFile", words({0x7FFFFFFF}), 0},
        // Two strokes announced, one there: the second is not taken from the file before it in the block.
        DamagedFile{"TruncatedAfterTheFirstStroke",
                    [] {
                        std::vector<std::uint8_t> b = words({2, 2, 0xFF406080u});
                        const std::vector<std::uint8_t> points = words({0x41200000u, 0x41200000u, 0x41A00000u,
                                                                        0x41700000u});  // (10, 10), (20, 15)
                        b.insert(b.end(), points.begin(), points.end());
                        return b;
                    }(),
                    4},
        // A record of a million points where a few bytes are left.
        DamagedFile{"RecordLongerThanTheFile", words({1, 1000000, 0xFF000000u, 0, 0}), 0},
        // Random bytes: whatever they parse to, one report.
        DamagedFile{"HundredKilobytesOfNoise", noise(100000), 1000}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

TEST_F(StrokePlayback, BudgetsAreCountedPerFrame) {
    writePicture("kir01", 60, 120, 200);
    frame();
    // 50 + 100 + 150 strokes drawn, 49 + 99 + 149 counted.
    EXPECT_EQ(playback.strokesThisFrame, 297u);
    EXPECT_EQ(filled(pool(3)).size(), 10u);
    EXPECT_EQ(filled(pool(2)).size(), 20u);
    EXPECT_EQ(filled(pool(1)).size(), 50u);
    frame();
    EXPECT_EQ(playback.strokesThisFrame, 80u);  // no level reaches its budget: every stroke counts
}

}  // namespace
