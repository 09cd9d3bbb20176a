#include "framework/physics/PhysicsPolygon.h"

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>

#include <cmath>

// Box2D merges near points, wraps the rest in a counter-clockwise hull starting at the rightmost (then lowest)
// point and sums the hull's area as a fan from that first vertex, in float. The hull here is Andrew's monotone
// chain, rotated to the same first vertex and summed the same way, so the area test sees the same float sum.

namespace
{

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
    return b2Cross(a - o, b - o);
}

} // namespace

const char* PhysicsPolygon::findFault(const b2Vec2* points, int count)
{
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
        return "polygon needs 3 to 8 points";
    b2Vec2 unique[b2_maxPolygonVertices];
    int uniqueCount = 0;
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return "polygon point is not finite";
        bool isNew = true;
        for (int j = 0; j < uniqueCount && isNew; ++j)
            isNew = b2DistanceSquared(points[i], unique[j]) >= weld * weld;
        if (isNew)
            unique[uniqueCount++] = points[i];
    }
    if (uniqueCount < 3)
        return "polygon points collapse";

    // Sorted by x, then y; an insertion sort, as there are at most 8 points.
    for (int i = 1; i < uniqueCount; ++i)
    {
        const b2Vec2 point = unique[i];
        int j = i;
        for (; j > 0 && (unique[j - 1].x > point.x || (unique[j - 1].x == point.x && unique[j - 1].y > point.y)); --j)
            unique[j] = unique[j - 1];
        unique[j] = point;
    }
    // Lower chain left to right, then upper chain back; collinear points are dropped, as Box2D drops them.
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int hullCount = 0;
    for (int i = 0; i < uniqueCount; ++i)
    {
        while (hullCount >= 2 && cross(hull[hullCount - 2], hull[hullCount - 1], unique[i]) <= 0.0f)
            --hullCount;
        hull[hullCount++] = unique[i];
    }
    const int lowerCount = hullCount + 1;
    for (int i = uniqueCount - 2; i >= 0; --i)
    {
        while (hullCount >= lowerCount && cross(hull[hullCount - 2], hull[hullCount - 1], unique[i]) <= 0.0f)
            --hullCount;
        hull[hullCount++] = unique[i];
    }
    --hullCount; // the last point repeats the first
    if (hullCount < 3)
        return "polygon points are collinear";

    int first = 0;
    for (int i = 1; i < hullCount; ++i)
    {
        if (hull[i].x > hull[first].x || (hull[i].x == hull[first].x && hull[i].y < hull[first].y))
            first = i;
    }
    const b2Vec2 origin = hull[first];
    float area = 0.0f;
    for (int k = 1; k + 1 < hullCount; ++k)
    {
        const b2Vec2 e1 = hull[(first + k) % hullCount] - origin;
        const b2Vec2 e2 = hull[(first + k + 1) % hullCount] - origin;
        area += 0.5f * b2Cross(e1, e2);
    }
    if (!(area > b2_epsilon))
        return "polygon area too small";
    return nullptr;
}
