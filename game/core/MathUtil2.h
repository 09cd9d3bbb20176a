#pragma once

#include "platform/base/Geometry.h"

// Line helpers of the walk grid's line-of-sight test. Arithmetic in float throughout, so that a line
// through a cell corner meets it exactly as the grid tests expect.
class MathUtil2
{
public:
    // Answers the other coordinate of the line through p1 and p2 at v: y at x = v (kind 0) or x at y = v
    // (kind 1). A vertical line answers p1.x and a horizontal one p1.y whatever the kind.
    using LineFunc = float (*)(const engine::Vec2& p1, const engine::Vec2& p2, float v);

    static LineFunc getLineFunc(const engine::Vec2& p1, const engine::Vec2& p2, int kind);
    // (p2.y - p1.y) / (p2.x - p1.x); infinite or NaN for a vertical line.
    static float getSlope(const engine::Vec2& p1, const engine::Vec2& p2);
};
