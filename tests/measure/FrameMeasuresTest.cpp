#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrameMeasures.h"
#include "TextMasks.h"

namespace {

TEST(FrameMeasures, ContrastIsTheAccessibilityRatioOfRelativeLuminances) {
    const std::uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {118, 118, 118};
    const std::uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    EXPECT_DOUBLE_EQ(measure::relativeLuminance(black), 0.0);
    EXPECT_NEAR(measure::relativeLuminance(white), 1.0, 1e-12);
    EXPECT_NEAR(measure::relativeLuminance(red), 0.2126, 1e-12);
    EXPECT_NEAR(measure::relativeLuminance(green), 0.7152, 1e-12);
    EXPECT_NEAR(measure::contrastRatio(measure::relativeLuminance(white), measure::relativeLuminance(black)), 21.0,
                1e-9);
    // The guidelines' own example: #767676 on white is just above 4.5:1; the order does not matter.
    const double g = measure::relativeLuminance(grey);
    EXPECT_NEAR(measure::contrastRatio(g, 1.0), 4.54, 0.01);
    EXPECT_DOUBLE_EQ(measure::contrastRatio(g, 1.0), measure::contrastRatio(1.0, g));
    EXPECT_DOUBLE_EQ(measure::contrastRatio(0.3, 0.3), 1.0);
}

TEST(FrameMeasures, MeanLuminanceAveragesTheListedPixelsOnly) {
    std::vector<std::uint8_t> rgb(4 * 3, 0);
    for (int c = 0; c < 3; ++c) rgb[3 + c] = 255;  // pixel 1 white, the others black
    EXPECT_NEAR(measure::meanLuminance(rgb.data(), {1}), 1.0, 1e-12);
    EXPECT_NEAR(measure::meanLuminance(rgb.data(), {0, 1}), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(measure::meanLuminance(rgb.data(), {}), 0.0);
}

TEST(FrameMeasures, PercentilesOfLuma) {
    // 100 pixels: 10 at luma 20, 80 at 128, 10 at 240 (grey, so luma is the level).
    std::vector<std::uint8_t> rgb;
    auto add = [&](int level, int count) {
        for (int i = 0; i < count * 3; ++i) rgb.push_back(static_cast<std::uint8_t>(level));
    };
    add(20, 10), add(128, 80), add(240, 10);
    const auto h = measure::lumaHistogram(rgb.data(), 100);
    EXPECT_EQ(h[20], 10u);
    EXPECT_EQ(h[128], 80u);
    EXPECT_EQ(measure::percentile(h, 0.005), 20);
    EXPECT_EQ(measure::percentile(h, 0.5), 128);
    EXPECT_EQ(measure::percentile(h, 0.995), 240);
}

TEST(FrameMeasures, PsnrOfTwoFrames) {
    std::vector<std::uint8_t> a(300, 100), b = a;
    EXPECT_TRUE(std::isinf(measure::psnr(a.data(), b.data(), a.size())));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(100 + (i % 2 ? 10 : -10));
    // Every byte off by 10: 20 log10(255 / 10).
    EXPECT_NEAR(measure::psnr(a.data(), b.data(), a.size()), 20.0 * std::log10(25.5), 1e-9);
}

TEST(TextMasks, LettersAreTheStrokesCoresAndTheRingLiesAroundThemClearOfOtherTexts) {
    // A "letter": a 20 x 10 block of full coverage at canvas (100..119, 50..59); another text's block just below.
    std::vector<float> coverage(512 * 256, 0.0f), others(512 * 256, 0.0f);
    for (int y = 50; y < 60; ++y)
        for (int x = 100; x < 120; ++x) coverage[std::size_t(y) * 512 + std::size_t(x)] = 1.0f;
    for (int y = 64; y < 70; ++y)
        for (int x = 90; x < 130; ++x) others[std::size_t(y) * 512 + std::size_t(x)] = 1.0f;
    const measure::TextMask mask = measure::maskOf(coverage, others, 0.6f, 1, 3, 8);
    auto canvasOf = [](std::uint32_t screen) { return std::pair<int, int>((screen % 1024) / 2, (screen / 1024) / 3); };
    ASSERT_FALSE(mask.letters.empty());
    ASSERT_FALSE(mask.around.empty());
    for (std::uint32_t p : mask.letters) {
        const auto [x, y] = canvasOf(p);
        ASSERT_TRUE(x >= 101 && x <= 118 && y >= 51 && y <= 58) << x << "," << y;  // a pixel in from the edge
    }
    for (std::uint32_t p : mask.around) {
        const auto [x, y] = canvasOf(p);
        const int dx = x < 100 ? 100 - x : (x > 119 ? x - 119 : 0), dy = y < 50 ? 50 - y : (y > 59 ? y - 59 : 0);
        ASSERT_GT(std::max(dx, dy), 3) << x << "," << y;   // clear of the letter
        ASSERT_LE(std::max(dx, dy), 8) << x << "," << y;   // but near it
        ASSERT_TRUE(y < 61 || y > 72 || x < 87 || x > 132) << x << "," << y;  // clear of the other text
    }
    // Every canvas pixel of the letter's core shows as 2 x 3 screen pixels.
    EXPECT_EQ(mask.letters.size(), 18u * 8u * 6u);
}

}  // namespace
