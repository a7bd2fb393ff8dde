#include <gtest/gtest.h>

#include <vector>

#include "FontFiles.h"
#include "font/StrokeFontWriter.h"
#include "gfx/RecordingDevice.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Brush.h"
#include "surfaces/RandomSource.h"

namespace {

using font::StrokeFontWriter;
using font_test::crlf;
using font_test::loadBytes;

constexpr std::uint32_t kSeed = 0x1234ABCDu;

// 'a': one mark; 'b': a run of three marks; 'c': two strokes of one mark each; 'd': a wide empty row only.
const std::string kFont = crlf({"a", "*", ".", "b", "***", ".", "c", "*", " *", ".", "d", "      ", ".", "!"});

struct TextDrawing : ::testing::Test {
    testing_support::RecordingDisplay display;
    surfaces::Brush brush{display.device()};
    StrokeFontWriter writer;

    void SetUp() override {
        loadBytes(writer, kFont);
        display.reporter().clear();
        display.device().clearCalls();
        surfaces::randomSource().state = kSeed;
    }

    // The world matrices set, in order; checks that each is followed by exactly one strip draw.
    std::vector<gfx::Matrix> stamps() {
        std::vector<gfx::Matrix> out;
        const auto& calls = display.device().calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name != "setTransform") continue;
            EXPECT_EQ(calls[i].args.at(0), 256);
            EXPECT_LT(i + 1, calls.size());
            if (i + 1 < calls.size()) {
                EXPECT_EQ(calls[i + 1].str(), "drawPrimitive(5, 0, 2)");
            }
            out.push_back(calls[i].matrix);
        }
        EXPECT_EQ(out.size(), display.device().count("drawPrimitive"));
        return out;
    }
    // How many numbers the random source has given since SetUp.
    static int drawsSinceSeed() {
        surfaces::RandomSource probe{kSeed};
        for (int n = 0; n < 100000; ++n) {
            if (probe.state == surfaces::randomSource().state) return n;
            probe.next();
        }
        return -1;
    }
};

TEST_F(TextDrawing, OneMarkGlyphDrawsEightQuadsWithSixteenNumbers) {
    EXPECT_EQ(writer.drawGlyph('a', brush, 0.0f, 0.0f, 5.0f, 4.0f), 2);
    EXPECT_EQ(stamps().size(), 8u);
    EXPECT_EQ(drawsSinceSeed(), 16);
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(TextDrawing, QuadsAndNumbersFollowTheMarkCount) {
    writer.drawGlyph('b', brush, 0.0f, 0.0f, 3.0f, 3.0f);  // 3 marks: 4 spans
    EXPECT_EQ(stamps().size(), 16u);
    EXPECT_EQ(drawsSinceSeed(), 32);
    display.device().clearCalls();
    surfaces::randomSource().state = kSeed;
    writer.drawGlyph('c', brush, 0.0f, 0.0f, 3.0f, 3.0f);  // two one-mark strokes
    EXPECT_EQ(stamps().size(), 16u);
    EXPECT_EQ(drawsSinceSeed(), 32);
}

TEST_F(TextDrawing, FirstQuadsAreShakenSplinePointsScaledAndPlaced) {
    const float x = 100.0f, y = 50.0f, size = 5.0f, brushScale = 4.0f;
    writer.drawGlyph('a', brush, x, y, size, brushScale);
    const std::vector<gfx::Matrix> m = stamps();
    ASSERT_EQ(m.size(), 8u);

    surfaces::RandomSource expected{kSeed};
    // Stroke points (1, 0) twice, then the tail (1.3, 0.1), (1.4, 0.1). Place 0 (t = 0) is the mark itself;
    // place 1 (t = 0.25) with the exact decimals: x = 0.5 (2 + 0.3 t + 0.8 t^2 - 0.5 t^3) = 1.05859375 and
    // y = 0.5 (0.1 t + 0.3 t^2 - 0.2 t^3) = 0.0203125 (the floats of 1.3, 1.4 and 0.1 move them a little).
    const float px[2] = {1.0f, 1.05859375f};
    const float py[2] = {0.0f, 0.0203125f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float u = surfaces::signedRandom(expected);
        const float v = surfaces::signedRandom(expected);
        const auto wantX = static_cast<float>((px[i] + 0.3 * u) * size + x);
        const auto wantY = static_cast<float>((py[i] + 0.3 * v) * size + y);
        if (i == 0) {
            // Exact: computed in double from the single-precision 0.3, rounded once.
            EXPECT_EQ(m[i].m[3][0], static_cast<float>((1.0 + static_cast<double>(0.3f) * u) * size + x));
            EXPECT_EQ(m[i].m[3][1], static_cast<float>((0.0 + static_cast<double>(0.3f) * v) * size + y));
        }
        EXPECT_NEAR(m[i].m[3][0], wantX, 1e-4);
        EXPECT_NEAR(m[i].m[3][1], wantY, 1e-4);
        EXPECT_EQ(m[i].m[0][0], brushScale);
        EXPECT_EQ(m[i].m[1][1], brushScale);
        EXPECT_EQ(m[i].m[2][2], 1.0f);
        EXPECT_EQ(m[i].m[3][3], 1.0f);
        EXPECT_EQ(m[i].m[0][1], 0.0f);  // no rotation
        EXPECT_EQ(m[i].m[1][0], 0.0f);
        EXPECT_EQ(m[i].m[3][2], 0.0f);
    }
}

TEST_F(TextDrawing, EmptyTextDrawsNothingAndTakesNoNumber) {
    writer.drawText("", brush, 10.0f, 10.0f, 5.0f, 4.0f);
    EXPECT_TRUE(display.device().calls().empty());
    EXPECT_EQ(surfaces::randomSource().state, kSeed);
}

TEST_F(TextDrawing, PenMovesByCellWidthPlusHalfAndSpacesByFourAndAHalf) {
    // "a b": a at x; then x + size (2 + 0.5); then + 4.5 size; b starts there. The first place of each glyph is
    // its first mark, column 1: X = (1 + 0.3 u) size + pen.
    const float x = 20.0f, size = 3.0f;
    writer.drawText("a b", brush, x, 40.0f, size, 3.0f);
    const std::vector<gfx::Matrix> m = stamps();
    ASSERT_EQ(m.size(), 8u + 16u);
    surfaces::RandomSource expected{kSeed};
    const float uA = surfaces::signedRandom(expected);
    for (int i = 1; i < 16; ++i) expected.next();
    const float uB = surfaces::signedRandom(expected);
    const float penB = static_cast<float>(static_cast<float>(x + size * (2 + 0.5)) + 4.5 * size);
    EXPECT_EQ(m[0].m[3][0], static_cast<float>((1.0 + static_cast<double>(0.3f) * uA) * size + x));
    EXPECT_EQ(m[8].m[3][0], static_cast<float>((1.0 + static_cast<double>(0.3f) * uB) * size + penB));
    EXPECT_EQ(penB, 20.0f + 7.5f + 13.5f);
}

TEST_F(TextDrawing, GlyphsWithoutStrokesOnlyMoveThePen) {
    // 'z' is never defined, 'A' and 0xC3 have no entry, 'd' has a row without marks (cellWidth 7).
    struct Case {
        const char* text;
        float advance;  // in units of size, before the 'a' that follows
    };
    for (const Case& c : {Case{"za", 0.5f}, Case{"Aa", 0.5f}, Case{"\xC3" "a", 0.5f}, Case{"da", 7.5f},
                          Case{"  a", 9.0f}}) {
        SCOPED_TRACE(c.text);
        display.device().clearCalls();
        surfaces::randomSource().state = kSeed;
        const float x = 10.0f, size = 4.0f;
        writer.drawText(c.text, brush, x, 0.0f, size, 3.0f);
        const std::vector<gfx::Matrix> m = stamps();
        ASSERT_EQ(m.size(), 8u);
        surfaces::RandomSource expected{kSeed};  // the 'a' takes the very first numbers
        const float u = surfaces::signedRandom(expected);
        const float pen = x + size * c.advance;
        EXPECT_EQ(m[0].m[3][0], static_cast<float>((1.0 + static_cast<double>(0.3f) * u) * size + pen));
    }
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(TextDrawing, TheSameTextTwiceStampsDifferentPlacesOnTheSameLine) {
    writer.drawText("b", brush, 0.0f, 100.0f, 5.0f, 4.0f);
    writer.drawText("b", brush, 0.0f, 100.0f, 5.0f, 4.0f);
    const std::vector<gfx::Matrix> m = stamps();
    ASSERT_EQ(m.size(), 32u);
    bool differs = false;
    for (int i = 0; i < 16; ++i) differs = differs || m[i].m[3][0] != m[16 + i].m[3][0];
    EXPECT_TRUE(differs);
    // The marks lie on row 0 and the tail about 0.1 below: every place stays within the shake of the line.
    for (const gfx::Matrix& w : m) {
        EXPECT_GE(w.m[3][1], 100.0f - 0.31f * 5.0f);
        EXPECT_LE(w.m[3][1], 100.0f + (0.15f + 0.31f) * 5.0f);
    }
}

TEST_F(TextDrawing, TextDoesNotTouchTheBrushColourOrOtherStates) {
    writer.drawText("abc", brush, 0.0f, 0.0f, 3.0f, 3.0f);
    for (const auto& call : display.device().calls())
        EXPECT_TRUE(call.name == "setTransform" || call.name == "drawPrimitive") << call.str();
}

}  // namespace
