/*
 * Grows a box around points and other boxes. reset() puts min above max, so the first point sets
 * both corners. merge() passes the other box's two corners through the same updateMinMax().
 */
#include "platform/base/AABB.h"

#include <algorithm>
#include <limits>

namespace engine
{

AABB::AABB()
{
    reset();
}

void AABB::reset()
{
    const float big = std::numeric_limits<float>::max();
    min = Vec3(big, big, big);
    max = Vec3(-big, -big, -big);
}

void AABB::updateMinMax(const Vec3& point)
{
    min = Vec3(std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z));
    max = Vec3(std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z));
}

void AABB::merge(const AABB& other)
{
    // The extreme corners of a reset box would otherwise stretch this one across the whole float
    // range.
    if (other.isEmpty())
        return;
    updateMinMax(other.min);
    updateMinMax(other.max);
}

Vec3 AABB::getSize() const
{
    // Subtracting an empty box's corners would give negative sizes.
    return isEmpty() ? Vec3() : max - min;
}

void AABB::getCorners(Vec3 corners[8]) const
{
    corners[0] = Vec3(min.x, max.y, max.z);
    corners[1] = Vec3(min.x, min.y, max.z);
    corners[2] = Vec3(max.x, min.y, max.z);
    corners[3] = Vec3(max.x, max.y, max.z);
    corners[4] = Vec3(max.x, max.y, min.z);
    corners[5] = Vec3(max.x, min.y, min.z);
    corners[6] = Vec3(min.x, min.y, min.z);
    corners[7] = Vec3(min.x, max.y, min.z);
}

} // namespace engine
