// From the colour a stroke should leave to the record's colour word: the texture's share and the colour factor.

#include <gtest/gtest.h>

#include <cmath>

#include "paint/PaintColors.h"
#include "strokes/StampGeometry.h"

namespace {

using paint::PaintColor;
using paint::PaintColors;

TEST(PaintColors, LeavesWhatIsWantedThroughTheTextureShare) {
    // A white texture shows through by 25 / 255 of each stamp: nothing darker than 25 can be left.
    const PaintColors colors({255.0f, 255.0f, 255.0f}, 1.0f);
    const float wanted[3] = {120.0f, 60.0f, 200.0f};
    const PaintColor c = colors.choose(wanted);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c.left[ch], wanted[ch], 0.5f) << ch;
    EXPECT_EQ(c.drawn.alpha(), 230);
    EXPECT_EQ(c.record.alpha(), 255);
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const PaintColor darkest = colors.choose(black);
    EXPECT_EQ(darkest.drawn.value & 0x00FFFFFFu, 0u);
    EXPECT_EQ(darkest.left[0], 25.0f);
}

TEST(PaintColors, RecordsUndoTheColourFactorAsThePlayerAppliesIt) {
    struct Case {
        float factor;
        float wantedDrawn;  // red and green, as the player should draw them
        float tolerance;    // half the step the factor leaves between drawable levels
    };
    const Case cases[] = {{1.0f, 77.0f, 0.5f}, {2.0f, 77.0f, 1.0f}, {2.0f, 200.0f, 1.0f}, {0.0f, 77.0f, 0.5f},
                          {1.5f, 190.0f, 1.0f}, {0.5f, 40.0f, 0.5f}};
    for (const Case& c : cases) {
        // A texture as dark as can be, so that what is left is alpha x drawn.
        const PaintColors colors({0.0f, 0.0f, 0.0f}, c.factor);
        const float a = 230.0f / 255.0f;
        const float wanted[3] = {c.wantedDrawn * a, c.wantedDrawn * a, 100.0f * a};
        const PaintColor chosen = colors.choose(wanted);
        // What the player draws from the record is what was chosen, and close to what was wanted.
        EXPECT_EQ(strokes::strokeColor(chosen.record, 230, c.factor).value, chosen.drawn.value) << c.factor;
        EXPECT_NEAR(chosen.drawn.red(), c.wantedDrawn, c.tolerance) << c.factor;
        EXPECT_NEAR(chosen.drawn.green(), c.wantedDrawn, c.tolerance) << c.factor;
        EXPECT_EQ(chosen.drawn.blue(), 100) << c.factor;  // blue is never scaled
        EXPECT_EQ(chosen.record.blue(), 100) << c.factor;
    }
    // With a factor of 2, levels 128 and up are drawn from bytes that read as negative.
    const PaintColors doubled({0.0f, 0.0f, 0.0f}, 2.0f);
    const float bright[3] = {200.0f * 230.0f / 255.0f, 0.0f, 0.0f};
    EXPECT_EQ(doubled.choose(bright).record.red(), 228);  // (228 - 256) x 2 = -56, stored as 200
}

TEST(PaintColors, FromRecordIsWhatThePlayerDraws) {
    const PaintColors colors({250.0f, 240.0f, 230.0f}, 2.0f);
    const surfaces::Color record = surfaces::Color::fromBytes(0x30, 0xC0, 0x11, 0x00);
    const PaintColor c = colors.fromRecord(record);
    EXPECT_EQ(c.drawn.value, strokes::strokeColor(record, 230, 2.0f).value);
    const float a = 230.0f / 255.0f;
    // Rounded to whole levels, as the device rounds a stamp's colour before it blends it.
    EXPECT_EQ(c.left[0], std::round(a * 0x60 + (1 - a) * 250.0f));
    EXPECT_EQ(c.left[1], std::round(a * 0x80 + (1 - a) * 240.0f));
    EXPECT_EQ(c.left[2], std::round(a * 0x11 + (1 - a) * 230.0f));
}

}  // namespace
