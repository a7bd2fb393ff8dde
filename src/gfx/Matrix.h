#pragma once
// 4 x 4 float matrices for row vectors (a point is multiplied on the left, v * M), and the uniform Catmull-Rom
// point. In a product `multiply(a, b)` the left matrix acts first. All arithmetic is in 32-bit floats, as the
// device's own helpers compute it, so that stamps land on the same pixels on every machine.

namespace gfx {

struct Matrix {
    float m[4][4];
};

struct Vec3 {
    float x, y, z;
};

Matrix identityMatrix();
Matrix scalingMatrix(float sx, float sy, float sz);
Matrix translationMatrix(float x, float y, float z);
// Rotation about z by `angle` radians: the point (1, 0) goes to (cos angle, sin angle).
Matrix rotationZMatrix(float angle);
// a * b: `a` acts first.
Matrix multiply(const Matrix& a, const Matrix& b);
// Transforms the point (x, y, z, 1).
Vec3 transformPoint(const Matrix& matrix, Vec3 point);

// The uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1), per coordinate:
// 0.5 * (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2 + (3 p1 - p0 - 3 p2 + p3) t^3).
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

}  // namespace gfx
