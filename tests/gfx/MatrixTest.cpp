// Row-vector matrices: the order of a product, the direction of a rotation, and the Catmull-Rom end points,
// which the canvas view and every stamp's world transform depend on.

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Matrix.h"

namespace {

using gfx::Matrix;
using gfx::Vec3;

void expectPoint(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
    const Matrix scaleThenMove = gfx::multiply(gfx::scalingMatrix(2, 3, 1), gfx::translationMatrix(10, 20, 0));
    const Matrix moveThenScale = gfx::multiply(gfx::translationMatrix(10, 20, 0), gfx::scalingMatrix(2, 3, 1));
    expectPoint(gfx::transformPoint(scaleThenMove, {1, 1, 0}), {12, 23, 0});
    expectPoint(gfx::transformPoint(moveThenScale, {1, 1, 0}), {22, 63, 0});
}

TEST(Matrix, RotationTurnsXTowardsY) {
    const float quarter = static_cast<float>(M_PI / 2);
    expectPoint(gfx::transformPoint(gfx::rotationZMatrix(quarter), {1, 0, 0}), {0, 1, 0});
    expectPoint(gfx::transformPoint(gfx::rotationZMatrix(quarter), {0, 1, 0}), {-1, 0, 0});
}

TEST(Matrix, CanvasViewMapsTheCanvasCornersOntoTheTarget) {
    const Matrix view = gfx::multiply(gfx::translationMatrix(-256, -128, 0), gfx::scalingMatrix(1.0f / 256, -1.0f / 128, 1));
    const struct {
        Vec3 canvas, target;
    } cases[] = {{{0, 0, 0}, {-1, 1, 0}}, {{512, 256, 0}, {1, -1, 0}}, {{256, 128, 0}, {0, 0, 0}},
                 {{384, 192, 0}, {0.5f, -0.5f, 0}}};
    for (const auto& c : cases) expectPoint(gfx::transformPoint(view, c.canvas), c.target);
}

TEST(Matrix, CatmullRomRunsFromTheSecondPointToTheThird) {
    const Vec3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 3, 1}, p3{5, 0, 0};
    expectPoint(gfx::catmullRom(p0, p1, p2, p3, 0.0f), p1);
    expectPoint(gfx::catmullRom(p0, p1, p2, p3, 1.0f), p2);
    // Evenly spaced points on a line are followed at an even pace.
    expectPoint(gfx::catmullRom({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 0.25f), {1.25f, 1.25f, 1.25f});
}

}  // namespace
