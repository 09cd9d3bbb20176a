/*
 * Checks ray hits against boxes, both axis-aligned and turned by a matrix, and the matrix
 * operations such hits build on: inversion, point transforms and rotation. The turned-box cases
 * depend on an inverse, since the ray is tested in the box's own space. Results of matrix
 * arithmetic are compared with a tolerance because of float rounding.
 */
#include "platform/base/Ray.h"

#include "platform/base/AABB.h"
#include "platform/base/Geometry.h"
#include "platform/base/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::AABB;
using engine::Mat4;
using engine::Ray;
using engine::Vec3;

namespace
{

TEST(Ray, SlabTestAgainstAnAxisAlignedBox)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    struct Case
    {
        const char* label;
        Ray ray;
        bool hits;
    };
    // For the slanted rays, x = -5 + t lies in the box for t from 4 to 6. With z = 5 - t the z
    // range is also 4 to 6, a hit; with z = 7.5 - t it is 6.5 to 8.5, so the two never overlap.
    const Case cases[] = {
        {"through the centre", Ray(Vec3(0, 0, 10), Vec3(0, 0, -1)), true},
        {"along an edge", Ray(Vec3(1, 1, 10), Vec3(0, 0, -1)), true},
        {"just past the edge", Ray(Vec3(1.001f, 0, 10), Vec3(0, 0, -1)), false},
        {"pointing away", Ray(Vec3(0, 0, 10), Vec3(0, 0, 1)), false},
        {"starting inside", Ray(Vec3(0, 0, 0), Vec3(0, 0, 1)), true},
        {"slanted in", Ray(Vec3(-5, 0, 5), Vec3(1, 0, -1)), true},
        {"slanted past", Ray(Vec3(-5, 0, 7.5f), Vec3(1, 0, -1)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.ray.intersects(box), c.hits);
    }
    // A default-constructed box counts as empty, and even a ray through the origin misses it.
    EXPECT_FALSE(Ray(Vec3(0, 0, 10), Vec3(0, 0, -1)).intersects(AABB()));
}

TEST(Ray, OrientedBoxIsTestedInItsOwnSpace)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // 45 degrees about z: the corner (1, 1) moves to (0, 1.414), and (0.9, 0.9) is left outside.
    engine::AffineTransform turn;
    const float c = std::cos(3.14159265f / 4.0f);
    turn.a = c;
    turn.b = c;
    turn.c = -c;
    turn.d = c;
    const Mat4 turned = Mat4::fromAffine(turn);
    // Both points would give the opposite answer against the unturned box, so ignoring the matrix
    // fails either check.
    EXPECT_FALSE(Ray(Vec3(0.9f, 0.9f, 10), Vec3(0, 0, -1)).intersects(box, turned));
    EXPECT_TRUE(Ray(Vec3(0, 1.4f, 10), Vec3(0, 0, -1)).intersects(box, turned));
    // A scale of 0 has no box space.
    engine::AffineTransform flat;
    flat.a = 0.0f;
    flat.d = 0.0f;
    EXPECT_FALSE(Ray(Vec3(0, 0, 10), Vec3(0, 0, -1)).intersects(box, Mat4::fromAffine(flat)));
}

TEST(Mat4, InverseUndoesATurnedScaledMovedTransform)
{
    Mat4 move;
    move.m[12] = 5.0f;
    move.m[13] = -3.0f;
    move.m[14] = 2.0f;
    Mat4 scale;
    scale.m[0] = 2.0f;
    scale.m[5] = 3.0f;
    scale.m[10] = 0.5f;
    const Mat4 transform = move * Mat4::rotationXYZ(Vec3(30, 45, 60)) * scale;
    Mat4 inverse;
    ASSERT_TRUE(transform.getInverse(inverse));
    const Mat4 product = inverse * transform;
    // Indices 0, 5, 10 and 15 are the diagonal, where the identity has its ones.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
    const Vec3 p = transform.transformPoint(Vec3(1, 2, 3));
    const Vec3 back = inverse.transformPoint(p);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 2.0f, 1e-4f);
    EXPECT_NEAR(back.z, 3.0f, 1e-4f);
    Mat4 singular;
    // Without its y scale the matrix flattens space, so no inverse exists.
    singular.m[5] = 0.0f;
    EXPECT_FALSE(singular.getInverse(inverse));
}

TEST(Mat4, RotationAboutZIsCounterClockwise)
{
    // Angles are in degrees: 90 about z takes the x axis to y, and 90 about x takes y to z.
    const Vec3 p = Mat4::rotationXYZ(Vec3(0, 0, 90)).transformPoint(Vec3(1, 0, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    const Vec3 q = Mat4::rotationXYZ(Vec3(90, 0, 0)).transformPoint(Vec3(0, 1, 0));
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
}

} // namespace
