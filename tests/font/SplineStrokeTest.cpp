#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "font/SplineStroke.h"
#include "gfx/RecordingDevice.h"
#include "strokes/Stroke.h"
#include "support/RecordingDisplay.h"
#include "surfaces/Brush.h"
#include "surfaces/RandomSource.h"

namespace {

using font::drawSplineStroke;
using font::SplineClock;

struct SplineStroke : ::testing::Test {
    testing_support::RecordingDisplay display;
    surfaces::Brush brush{display.device()};
    strokes::Stroke stroke;

    void SetUp() override { display.device().clearCalls(); }

    void addPoints(std::initializer_list<strokes::StrokePoint> points) {
        for (const auto& p : points) stroke.addPoint(p);
    }
    std::vector<gfx::Matrix> worlds() {
        std::vector<gfx::Matrix> out;
        for (const auto& call : display.device().calls())
            if (call.name == "setTransform" && call.args.at(0) == 256) out.push_back(call.matrix);
        EXPECT_EQ(out.size(), display.device().count("drawPrimitive"));
        return out;
    }
    static float angleOf(const gfx::Matrix& m) { return std::atan2(m.m[0][1], m.m[0][0]); }
    static float sizeOf(const gfx::Matrix& m) { return std::hypot(m.m[0][0], m.m[0][1]); }
};

TEST_F(SplineStroke, EachSpanDrawsSplineStepsQuads) {
    struct Case {
        int points;
        std::int32_t steps;
        std::size_t quads;
    };
    for (const Case& c : {Case{4, 8, 8}, Case{8, 16, 80}, Case{5, 3, 6}, Case{3, 8, 0}, Case{0, 8, 0},
                          Case{6, 0, 0}}) {
        SCOPED_TRACE(c.points);
        display.device().clearCalls();
        stroke.clearPoints();
        stroke.splineSteps = c.steps;
        for (int i = 0; i < c.points; ++i) stroke.addPoint({10.0f * i, 5.0f, 0.0f, {}});
        drawSplineStroke(brush, stroke, 0.05f, 3.5f, 0.14f, SplineClock{0.0f, 7});
        EXPECT_EQ(worlds().size(), c.quads);
    }
    EXPECT_EQ(display.reporter().count(), 0u);
}

TEST_F(SplineStroke, StepsRunFromTheSecondPointAndNeverReachTheThird) {
    // Evenly spaced points on a line make the spline linear: P(t) = 10 + 10 t, exact for these t.
    addPoints({{0, 0, 0, {}}, {10, 0, 0, {}}, {20, 0, 0, {}}, {30, 0, 0, {}}});
    for (std::int32_t steps : {16, 8}) {
        SCOPED_TRACE(steps);
        display.device().clearCalls();
        stroke.splineSteps = steps;
        drawSplineStroke(brush, stroke, 0.0f, 0.0f, 0.0f, SplineClock{});
        const std::vector<gfx::Matrix> m = worlds();
        ASSERT_EQ(m.size(), static_cast<std::size_t>(steps));
        for (int i = 0; i < steps; ++i) EXPECT_EQ(m[i].m[3][0], 10.0f + 10.0f * i / steps) << i;
    }
}

TEST_F(SplineStroke, DrawsNoRandomNumbersAndRepeatsWithinAFrame) {
    addPoints({{0, 0, 0, {}}, {10, 3, 0, {}}, {25, 8, 0, {}}, {30, 2, 0, {}}, {44, 1, 0, {}}});
    surfaces::randomSource().state = 99;
    const SplineClock clock{0.4f, 1234};
    drawSplineStroke(brush, stroke, 0.015f, 2.5f, 1.0f, clock);
    drawSplineStroke(brush, stroke, 0.015f, 2.5f, 1.0f, clock);
    EXPECT_EQ(surfaces::randomSource().state, 99u);
    const std::vector<gfx::Matrix> m = worlds();
    ASSERT_EQ(m.size(), 32u);
    for (int i = 0; i < 16; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(m[i].m[r][c], m[16 + i].m[r][c]);
    // The next frame pulses differently.
    display.device().clearCalls();
    drawSplineStroke(brush, stroke, 0.015f, 2.5f, 1.0f, SplineClock{0.4f, 1235});
    EXPECT_NE(worlds()[0].m[0][0], m[0].m[0][0]);
}

TEST_F(SplineStroke, FirstQuadFollowsTheFormula) {
    // 4 points, width 4: quad k has t = k / 8, angle (t + baseAngle) turnRate, size
    // q = 4 (1 + 3.5 + sin((frameCount + k) 0.05)), matrix = scale(q, q/2) rotate(angle) translate(P).
    stroke.width = 4.0f;
    addPoints({{0, 0, 0, {}}, {100, 50, 0, {}}, {110, 50, 0, {}}, {120, 50, 0, {}}});
    drawSplineStroke(brush, stroke, 0.05f, 3.5f, 0.14f, SplineClock{0.5f, 40});
    const std::vector<gfx::Matrix> m = worlds();
    ASSERT_EQ(m.size(), 8u);
    for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        const double q = 4.0 * (1.0 + 3.5 + std::sin((40 + k) * 0.05));
        const double angle = (k / 8.0 + 0.5) * 0.14;
        EXPECT_NEAR(m[k].m[0][0], q * std::cos(angle), 1e-4);
        EXPECT_NEAR(m[k].m[0][1], q * std::sin(angle), 1e-4);
        EXPECT_NEAR(m[k].m[1][0], -0.5 * q * std::sin(angle), 1e-4);
        EXPECT_NEAR(m[k].m[1][1], 0.5 * q * std::cos(angle), 1e-4);
        EXPECT_EQ(m[k].m[2][2], 1.0f);
    }
    EXPECT_EQ(m[0].m[3][0], 100.0f);  // t = 0 is the second point
    EXPECT_EQ(m[0].m[3][1], 50.0f);
    EXPECT_EQ(m[0].m[3][2], 0.0f);
}

TEST_F(SplineStroke, PulseCountsQuadsAcrossSpansAndRestartsEveryCall) {
    stroke.width = 1.0f;
    stroke.splineSteps = 4;
    addPoints({{0, 0, 0, {}}, {1, 0, 0, {}}, {2, 0, 0, {}}, {3, 0, 0, {}}, {4, 0, 0, {}}});
    // turnRate 0: the size is the length of the first matrix row.
    drawSplineStroke(brush, stroke, 0.3f, 0.0f, 0.0f, SplineClock{0.0f, 0});
    const std::vector<gfx::Matrix> m = worlds();
    ASSERT_EQ(m.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(sizeOf(m[k]), 1.0 + std::sin(k * 0.3f), 1e-5) << k;
}

TEST_F(SplineStroke, FrameCountWrapsAsAnUnsignedCount) {
    stroke.width = 2.0f;
    stroke.splineSteps = 2;
    addPoints({{0, 0, 0, {}}, {0, 0, 0, {}}, {0, 0, 0, {}}, {0, 0, 0, {}}});
    drawSplineStroke(brush, stroke, 0.5f, 1.0f, 0.0f, SplineClock{0.0f, 0xFFFFFFFFu});
    const std::vector<gfx::Matrix> m = worlds();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].m[0][0], 4.0f);  // frame 0: sin 0 = 0, q = 2 (1 + 1)
}

TEST_F(SplineStroke, TurnRateZeroKeepsOneOrientationWhateverTheBaseAngle) {
    addPoints({{0, 0, 0, {}}, {40, 10, 0, {}}, {80, 60, 0, {}}, {90, 20, 0, {}}, {130, 0, 0, {}}});
    drawSplineStroke(brush, stroke, 0.05f, 3.5f, 0.0f, SplineClock{2.7f, 500});
    for (const gfx::Matrix& w : worlds()) {
        EXPECT_EQ(w.m[0][1], 0.0f);
        EXPECT_EQ(w.m[1][0], 0.0f);
        EXPECT_GT(w.m[0][0], 0.0f);
    }
}

TEST_F(SplineStroke, FourEqualPointsStackQuadsTurningFurther) {
    stroke.splineSteps = 8;
    addPoints({{60, 70, 0, {}}, {60, 70, 0, {}}, {60, 70, 0, {}}, {60, 70, 0, {}}});
    drawSplineStroke(brush, stroke, 0.05f, 3.5f, 0.14f, SplineClock{1.0f, 0});
    const std::vector<gfx::Matrix> m = worlds();
    ASSERT_EQ(m.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m[i].m[3][0], 60.0f);
        EXPECT_EQ(m[i].m[3][1], 70.0f);
        EXPECT_NEAR(angleOf(m[i]), (i / 8.0 + 1.0) * 0.14, 1e-5);
    }
}

}  // namespace
