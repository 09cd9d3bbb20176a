#pragma once

#include "platform/base/Vec3.h"

namespace engine
{

struct AffineTransform;

// A 4x4 transform, column-major as GL takes it (m[12..14] is the translation). Points are column vectors:
// (a * b).transformPoint(p) equals a.transformPoint(b.transformPoint(p)).
struct Mat4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat4() = default;
    explicit Mat4(const float columnMajor[16]);

    // The 2D transform acting on x and y; z passes through unchanged.
    static Mat4 fromAffine(const AffineTransform& t);
    // Turns about the x, y and z axes in that order; degrees, counter-clockwise looking down the axis at the
    // origin (right-handed).
    static Mat4 rotationXYZ(const Vec3& degrees);

    Mat4 operator*(const Mat4& other) const;
    // With the perspective divide (w of the result); a point at infinity comes back unchanged in x, y, z.
    Vec3 transformPoint(const Vec3& p) const;
    // Without the translation.
    Vec3 transformVector(const Vec3& v) const;
    // False (and out untouched) when the matrix cannot be inverted, as under a scale of 0.
    [[nodiscard]] bool getInverse(Mat4& out) const;
};

} // namespace engine
