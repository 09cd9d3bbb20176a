#pragma once

#include <box2d/b2_math.h>

// The checks Box2D's b2PolygonShape::Set makes with assertions, run first: the installed library keeps its
// assertions on, so a polygon it refuses aborts the process. Use before Set on any polygon built from data.
class PhysicsPolygon
{
public:
    PhysicsPolygon() = delete;

    // Null when Set accepts the points (metres); otherwise what is wrong, as a short static text:
    // not 3 to 8 points, a non-finite point, fewer than 3 left once points within half of Box2D's linear slop
    // (0.0025 m) are merged, all on one line, or a hull area of FLT_EPSILON or less.
    static const char* findFault(const b2Vec2* points, int count);
};
