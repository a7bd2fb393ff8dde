// Cutting triangles at the target's edge as GL's clipper does: what stays, in what order, with what colours.

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/ViewportClip.h"

namespace {

gfx::ClipVertex corner(float x, float y, gfx::ColorWord color = 0xFF808080u, float u = 0, float v = 0) {
    return gfx::ClipVertex{x, y, 1.0f, color, u, v};
}

double area(const raster::FloatTriangle& t) {
    const auto& a = t.corner[0];
    const auto& b = t.corner[1];
    const auto& c = t.corner[2];
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

TEST(ViewportClip, ATriangleInsideIsItselfInItsOrder) {
    raster::FloatTriangle out[gfx::kMaxPieces];
    ASSERT_EQ(gfx::clipTriangle(corner(-0.5f, 0.5f, 0xFF000000u), corner(0.5f, 0.5f), corner(-0.5f, -0.5f), 100, 50, out), 1);
    EXPECT_FLOAT_EQ(out[0].corner[0].x, 25.0f);  // clip -0.5 is a quarter of the way across
    EXPECT_FLOAT_EQ(out[0].corner[0].y, 12.5f);  // clip y 0.5 (up) is a quarter of the way down
    EXPECT_FLOAT_EQ(out[0].corner[1].x, 75.0f);
    EXPECT_FLOAT_EQ(out[0].corner[2].y, 37.5f);
    EXPECT_EQ(out[0].corner[0].color[2], 0.0f);
    EXPECT_EQ(out[0].corner[1].color[2], static_cast<float>(128) * static_cast<float>(1.0 / 255.0));
}

TEST(ViewportClip, ATriangleWhollyBeyondOneEdgeIsGone) {
    raster::FloatTriangle out[gfx::kMaxPieces];
    EXPECT_EQ(gfx::clipTriangle(corner(1.1f, 0), corner(3, 0.5f), corner(2, -0.5f), 100, 50, out), 0);
    EXPECT_EQ(gfx::clipTriangle(corner(0, -1.5f), corner(0.5f, -1.2f), corner(-0.5f, -3), 100, 50, out), 0);
}

TEST(ViewportClip, WhatCrossesAnEdgeKeepsItsPartInsideWithInterpolatedColours) {
    // From x = 0 to x = 2 in clip space (half of it beyond the right edge), red rising from 0 to 255 along x.
    raster::FloatTriangle out[gfx::kMaxPieces];
    const int n = gfx::clipTriangle(corner(0, 0.5f, 0xFF000000u, 0, 0), corner(2, 0.5f, 0xFFFF0000u, 1, 0),
                                    corner(0, -0.5f, 0xFF000000u, 0, 1), 100, 100, out);
    ASSERT_GE(n, 1);
    double kept = 0;
    for (int i = 0; i < n; ++i) {
        kept += area(out[i]);
        for (const auto& v : out[i].corner) {
            EXPECT_GE(v.x, 50.0f - 1e-3f);
            EXPECT_LE(v.x, 100.0f + 1e-3f);
            if (std::fabs(v.x - 100.0f) < 1e-3f) {
                EXPECT_NEAR(v.color[2], 0.5f, 1e-6f) << "halfway along, half red";  // not a whole 8-bit level
                EXPECT_NEAR(v.u, 0.5f, 1e-6f);
            }
        }
    }
    // The whole triangle covers 100 x 50 / 2 pixels; what lies left of x = 100 is three quarters of it.
    EXPECT_NEAR(kept, 2500.0 * 0.75, 1e-2);
}

TEST(ViewportClip, ACornerBeyondTwoEdgesIsCutByBoth) {
    raster::FloatTriangle out[gfx::kMaxPieces];
    const int n = gfx::clipTriangle(corner(0.5f, 0.5f), corner(1.5f, 0.5f), corner(0.5f, 1.5f), 100, 100, out);
    ASSERT_GE(n, 2);
    double kept = 0;
    for (int i = 0; i < n; ++i) kept += area(out[i]);
    // What stays is the square from (0.5, 0.5) to (1, 1) (its far corner lies on the hypotenuse): 25 x 25 pixels.
    EXPECT_NEAR(kept, 25.0 * 25.0, 1e-2);
    EXPECT_TRUE(gfx::insideClipVolume(corner(1, -1)));
    EXPECT_FALSE(gfx::insideClipVolume(corner(1.0001f, 0)));
}

}  // namespace
