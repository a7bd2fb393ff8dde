// The asset builder run whole, as a program: a quick production built twice from scratch and once more on top.
// Its own suite name keeps it out of the sanitizer pass (it spends its time in the synthesiser, LAME and the
// painter, which the sanitizers do not see through).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "DemoLoudness.h"
#include "Dsp.h"
#include "Loudness.h"
#include "Mastering.h"
#include "demo/SceneSettings.h"
#include "gfx/TextureFile.h"
#include "sound/SoundSystem.h"
#include "strokes/FileReader.h"
#include "strokes/MemoryReader.h"
#include "strokes/StrokeFile.h"
#include "strokes/StrokePool.h"
#include "support/RecordingReporter.h"
#include "support/RunProgram.h"
#include "support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

// All the runs use this same command, so only the state of the output folder decides whether a run
// starts from scratch or finds earlier results.
ProgramRun build(const fs::path& out) {
    return testing_support::runProgram(
        {testing_support::builtProgram("tessary-assets"), "--out", out.string(), "--quick", "--assets", TESSARY_ASSETS_DIR},
        600);
}

// A file that cannot be opened comes back as an empty vector, not as an error, so callers check
// existence or size where that matters.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Derives the names from the player's own scene settings, so a longer sequence is covered without
// a change here. Pictures are numbered from 1 up to and including lastFrame.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    for (demo::SceneKind kind : {demo::SceneKind::OpeningSequence, demo::SceneKind::SecondSequence,
                                 demo::SceneKind::ClosingSequence}) {
        const demo::SceneSettings settings = demo::sceneSettingsFor(kind);
        for (std::uint32_t i = 1; i <= settings.lastFrame; ++i) {
            char name[128];
            // data() is handed over as a C string, so nameFormat has to end in a null character
            // and take exactly one int.
            std::snprintf(name, sizeof name, settings.nameFormat.data(), static_cast<int>(i));
            names.push_back(std::string(name) + ".stroke");
        }
    }
    return names;
}

// Two builds from scratch and a third run over the first. CTest runs every test in a process of its own, so the
// builds are made once, in the one test that checks them.
struct Builds {
    // Runs 0 and 2 write to first and run 1 to second; data() is the folder of the former.
    testing_support::ScratchDirectory first, second;
    ProgramRun runs[3];
    fs::path data() const { return first.path() / "Data"; }
};

// The checks are void functions because gtest's ASSERT macros return from the function they are
// in. A fatal failure therefore ends one check, and the test goes on with the next.
void checkEveryFileThePlayerLoadsIsThere(const Builds& b) {
    ASSERT_EQ(b.runs[0].exitCode, 0) << b.runs[0].err;
    std::vector<std::string> files = {"canvas.jpg", "brushA1.tga", "brushA2_small.tga", "brush1.jpg", "font.txt",
                                      "suhina.mp3", "exp.mp3", "henki.mp3", "naputus1a.mp3", "naputus2.mp3",
                                      "nature_1.mp3", "loveyou.mp3", "welove.mp3"};
    for (const std::string& name : pictureNames()) files.push_back(name);
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(b.data() / file)) << file;
    // The font table has to arrive unchanged from the assets folder.
    EXPECT_EQ(bytesOf(b.data() / "font.txt"), bytesOf(fs::path(TESSARY_ASSETS_DIR) / "font.txt"));
    // The contact sheet lies beside Data, not in it, and has to decode as an image, not merely
    // exist.
    gfx::TextureImage sheet;
    std::string error;
    EXPECT_TRUE(gfx::loadTextureFile((b.first.path() / "contact-sheet.png").c_str(), &sheet, &error)) << error;
}

void checkTwoBuildsAreByteIdenticalAndASecondRunBuildsNothing(const Builds& b) {
    ASSERT_EQ(b.runs[1].exitCode, 0) << b.runs[1].err;
    std::map<std::string, std::vector<std::uint8_t>> first, second;
    for (const auto& e : fs::directory_iterator(b.data())) first[e.path().filename().string()] = bytesOf(e.path());
    for (const auto& e : fs::directory_iterator(b.second.path() / "Data"))
        second[e.path().filename().string()] = bytesOf(e.path());
    // Sizes are compared before the loop because second[name] inserts an empty entry for a name it
    // lacks, which would change the count. Equal sizes and a match for each name in first mean
    // that neither folder has a file of its own.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) EXPECT_TRUE(bytes == second[name]) << name << " differs";
    EXPECT_EQ(b.runs[2].exitCode, 0) << b.runs[2].err;
    // The leading space matters: without it, "10 built" would match as well.
    EXPECT_NE(b.runs[2].out.find(" 0 built"), std::string::npos) << b.runs[2].out;
}

void checkStrokeFilesParseWithinThePlayersLimits(const Builds& b) {
    testing_support::RecordingReporter reporter;
    std::vector<std::uint8_t> block(strokes::kStrokeBlockSize, 0);
    strokes::StrokePool pools[3] = {strokes::StrokePool(3000), strokes::StrokePool(3000), strokes::StrokePool(3000)};
    for (const std::string& name : pictureNames()) {
        const std::vector<std::uint8_t> file = bytesOf(b.data() / name);
        ASSERT_GE(file.size(), 12u) << name;
        // Strictly less, so at least one zero byte follows the file in the block.
        ASSERT_LT(file.size(), block.size()) << name;
        // The block is reused and the reader is given its whole size, so bytes of a longer picture
        // before this one would otherwise lie behind the end of a shorter file.
        std::fill(block.begin(), block.end(), 0);
        std::copy(file.begin(), file.end(), block.begin());
        strokes::MemoryReader reader(block.data(), static_cast<std::int32_t>(block.size()));
        int drawn = 0;
        // The three levels lie one after another in the file and share one reader, so each pool
        // starts where the one before it stopped.
        for (strokes::StrokePool& pool : pools) {
            pool.clear();
            pool.readStrokeSet(reader);
            // Empty strokes are allowed but not counted; a picture needs at least one that draws.
            for (int i = 0; i < pool.size(); ++i) drawn += pool.stroke(i).empty() ? 0 : 1;
        }
        EXPECT_GT(drawn, 0) << name;
        EXPECT_EQ(reporter.count(), 0u) << name << ": " << (reporter.count() ? reporter.reports()[0].text : "");
        // Cleared for each picture, so that one bad file is not blamed on those after it.
        reporter.clear();
    }
}

void checkSoundsDecodeToTheirLengthsAreMasteredAndTheLoopsAreSeamless(const Builds& b) {
    std::unique_ptr<sound::SoundSystem> system;
    ASSERT_EQ(sound::SoundSystem::create(&system), sound::Ok);
    ASSERT_EQ(system->init(8, sound::OutputMode::Offline), sound::Ok);
    const struct {
        const char* file;
        double minSeconds, maxSeconds;
        bool loop;
    } sounds[] = {
        {"suhina.mp3", 10, 60, true},   {"henki.mp3", 30, 60, true},   {"exp.mp3", 2, 8, false},
        {"naputus1a.mp3", 1, 5, false}, {"naputus2.mp3", 1, 5, false}, {"nature_1.mp3", 25, 35, false},
        {"loveyou.mp3", 1, 6, false},   {"welove.mp3", 1, 6, false},
    };
    for (const auto& s : sounds) {
        sound::Sound* loaded = nullptr;
        ASSERT_EQ(system->createSound((b.data() / s.file).c_str(), &loaded), sound::Ok) << system->lastError();
        // Length is taken from the decoded frames, so henki.mp3 must hold at least 30 *
        // kSampleRate of them.
        const double seconds = static_cast<double>(loaded->frames()) / assets::kSampleRate;
        EXPECT_GE(seconds, s.minSeconds) << s.file;
        EXPECT_LE(seconds, s.maxSeconds) << s.file;
        // Mastered: at a loudness that carries a scene (or, for the short cues, is heard over it), under a true
        // peak that leaves room for what plays with it, and without an offset.
        assets::LoudnessFigures figures;
        std::string error;
        ASSERT_TRUE(assets::measureLoudness(loaded->samples(), loaded->frames(), &figures, &error)) << error;
        EXPECT_GT(figures.integrated, -30.0) << s.file << ": too quiet to be heard in the mix";
        EXPECT_LT(figures.integrated, -14.0) << s.file << ": too loud for the mix";
        // The measured peak is a linear amplitude, hence the conversion; -3.5 dB is about 0.67 of
        // full scale.
        EXPECT_LE(assets::toDecibels(figures.truePeak), -3.5) << s.file << ": no room left for what plays with it";
        EXPECT_LE(assets::largestMean(loaded->samples(), loaded->frames()), assets::kMaxMean) << s.file << ": offset";
        if (s.loop) {
            // When a loop repeats, its last sample is followed by its first. That step may be no
            // larger than the largest one within the sound, or the repeat would be heard as a
            // click.
            const assets::SeamSteps steps = assets::seamSteps(loaded->samples(), loaded->frames());
            EXPECT_LE(steps.wrap, steps.largestInside) << s.file;
        }
    }
}

void checkTexturesLoadAtTheirSizesAndTheBrushFadesOutBeforeItsBorder(const Builds& b) {
    const struct {
        const char* file;
        std::uint32_t width, height;
    } textures[] = {{"canvas.jpg", 1024, 768}, {"brushA1.tga", 64, 64}, {"brushA2_small.tga", 32, 32},
                    {"brush1.jpg", 64, 64}};
    for (const auto& t : textures) {
        gfx::TextureImage image;
        std::string error;
        ASSERT_TRUE(gfx::loadTextureFile((b.data() / t.file).c_str(), &image, &error)) << error;
        EXPECT_EQ(image.width, t.width) << t.file;
        EXPECT_EQ(image.height, t.height) << t.file;
        if (std::string(t.file) == "brushA1.tga") {
            // A channel lies at (row * 64 + column) * 4 + channel, with alpha as channel 3. The
            // top border is row 0 and the right border column 63, so the right pixel of row 1 has
            // its alpha at (64 + 63) * 4 + 3 = 511.
            for (std::uint32_t i = 0; i < 64; ++i) {
                EXPECT_EQ(image.rgba[(0 * 64 + i) * 4 + 3], 0) << "top border " << i;
                EXPECT_EQ(image.rgba[(i * 64 + 63) * 4 + 3], 0) << "right border " << i;
            }
            EXPECT_GT(image.rgba[(32 * 64 + 32) * 4 + 3], 128);  // the middle of the dab paints
            EXPECT_GT(image.rgba[(32 * 64 + 32) * 4 + 0], 200);  // in a light colour
        }
    }
}

// The build's own figures of the player's mix (report.txt): the whole demo at the loudness it is mastered to,
// under the true-peak ceiling, nothing clipped, and every scene near the whole.
void checkTheReportedMixIsMastered(const Builds& b) {
    std::ifstream report(b.first.path() / "report.txt");
    ASSERT_TRUE(report) << "no report.txt";
    int wholeLines = 0, sceneLines = 0;
    for (std::string line; std::getline(report, line);) {
        if (line.rfind("demo mix", 0) != 0) continue;
        // The figures start after the bracket that closes the label; the 3 added below skips the
        // bracket, the colon and the space.
        const std::size_t figures = line.find("): ");
        ASSERT_NE(figures, std::string::npos) << line;
        double loudness = 0.0, truePeak = 0.0, samplePeak = 0.0, off = 0.0;
        unsigned long clipped = 0;
        // A bracket straight after "demo mix" marks the line for the whole demo; any other line
        // with that beginning is taken as a scene's.
        if (line.rfind("demo mix (", 0) == 0) {
            ++wholeLines;
            // sscanf returns the number of values it read, so 4 means that the wording between
            // them matched too. Words after the last value do not affect the count, so a change
            // there goes unnoticed.
            ASSERT_EQ(std::sscanf(line.c_str() + figures + 3,
                                  "%lf LUFS integrated, true peak %lf dBTP, sample peak %lf, %lu clipped", &loudness,
                                  &truePeak, &samplePeak, &clipped),
                      4)
                << line;
            EXPECT_NEAR(loudness, assets::kDemoLoudness, assets::kLoudnessTolerance) << line;
            EXPECT_LE(truePeak, assets::kTruePeakCeiling) << line;
            EXPECT_LT(samplePeak, 1.0) << line;
            EXPECT_EQ(clipped, 0u) << line;
        } else {
            ++sceneLines;
            ASSERT_EQ(std::sscanf(line.c_str() + figures + 3, "%lf LUFS (%lf LU), true peak %lf dBTP", &loudness, &off,
                                  &truePeak),
                      3)
                << line;
            // The offset from the whole is signed, and a scene may be too quiet as well as too
            // loud, so its size is what counts.
            EXPECT_LE(std::fabs(off), assets::kSceneSpread) << line;
            EXPECT_LE(truePeak, assets::kTruePeakCeiling) << line;
        }
    }
    // Lines that do not match are skipped above, so without these counts a report with no mix
    // lines at all would pass.
    EXPECT_EQ(wholeLines, 1);
    EXPECT_EQ(sceneLines, 4);
}

TEST(WholeRunAssets, AQuickBuildHasEveryFileThePlayerLoadsAndTwoBuildsAreIdentical) {
    Builds b;
    b.runs[0] = build(b.first.path());
    // Asserted here as well as in the first check, because only a fatal failure in the test's own
    // body stops it before two more long builds.
    ASSERT_EQ(b.runs[0].exitCode, 0) << b.runs[0].err;
    b.runs[1] = build(b.second.path());
    // This run has to come after the first one into the same folder. The checks start only when it
    // is done, so they see that folder as the repeated run left it.
    b.runs[2] = build(b.first.path());
    checkEveryFileThePlayerLoadsIsThere(b);
    checkTwoBuildsAreByteIdenticalAndASecondRunBuildsNothing(b);
    checkStrokeFilesParseWithinThePlayersLimits(b);
    checkSoundsDecodeToTheirLengthsAreMasteredAndTheLoopsAreSeamless(b);
    checkTexturesLoadAtTheirSizesAndTheBrushFadesOutBeforeItsBorder(b);
    checkTheReportedMixIsMastered(b);
}

}  // namespace
