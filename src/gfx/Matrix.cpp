#include "gfx/Matrix.h"

#include <cmath>

namespace gfx {

// The matrices are written whole, row by row, not element by element into a zeroed one: multiply reads each
// row in one load, which has to wait when the row was stored in pieces.

Matrix identityMatrix() {
    return scalingMatrix(1.0f, 1.0f, 1.0f);
}

Matrix scalingMatrix(float sx, float sy, float sz) {
    return Matrix{{{sx, 0.0f, 0.0f, 0.0f}, {0.0f, sy, 0.0f, 0.0f}, {0.0f, 0.0f, sz, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

Matrix translationMatrix(float x, float y, float z) {
    return Matrix{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {x, y, z, 1.0f}}};
}

Matrix rotationZMatrix(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix{{{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

Vec3 transformPoint(const Matrix& m, Vec3 p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

namespace {
float catmullRom1(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
}  // namespace

Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    return {catmullRom1(p0.x, p1.x, p2.x, p3.x, t), catmullRom1(p0.y, p1.y, p2.y, p3.y, t),
            catmullRom1(p0.z, p1.z, p2.z, p3.z, t)};
}

}  // namespace gfx
