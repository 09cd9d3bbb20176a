#pragma once

#include "platform/base/Vec3.h"

namespace engine
{

// An axis-aligned box in 3D. The default box is empty (min above max) and stays empty until a point or a
// non-empty box is merged in.
struct AABB
{
    Vec3 min;
    Vec3 max;

    AABB();
    AABB(const Vec3& minCorner, const Vec3& maxCorner) : min(minCorner), max(maxCorner) {}

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void reset();
    void updateMinMax(const Vec3& point);
    // Merging an empty box changes nothing.
    void merge(const AABB& other);
    // Empty for an empty box.
    Vec3 getSize() const;
    // Front face (max z) 0 top left, 1 bottom left, 2 bottom right, 3 top right; back face (min z) 4 top right,
    // 5 bottom right, 6 bottom left, 7 top left; so i and 7 - i share an edge for i < 4.
    void getCorners(Vec3 corners[8]) const;
    bool operator==(const AABB& other) const { return min == other.min && max == other.max; }
};

} // namespace engine
