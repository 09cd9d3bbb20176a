#pragma once

#include "platform/base/Vec3.h"

namespace engine
{

struct AABB;
struct Mat4;

// A half-line from origin along direction (any length but zero).
struct Ray
{
    Vec3 origin;
    Vec3 direction;

    Ray() = default;
    Ray(const Vec3& from, const Vec3& along) : origin(from), direction(along) {}

    // Whether the ray meets the box placed in the world by boxToWorld (an oriented box); touching a face
    // counts. False for an empty box and for a transform that cannot be inverted (a scale of 0).
    bool intersects(const AABB& box, const Mat4& boxToWorld) const;
    bool intersects(const AABB& box) const;
};

} // namespace engine
