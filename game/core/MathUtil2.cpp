#include "game/core/MathUtil2.h"

// Built without floating-point contraction (see CMakeLists.txt): the slope and intercept are rounded step by
// step, which decides on which side of a cell corner a line passes.

namespace
{

float slope(const engine::Vec2& p1, const engine::Vec2& p2)
{
    return (p1.y - p2.y) / (p1.x - p2.x);
}

float verticalLine(const engine::Vec2& p1, const engine::Vec2&, float)
{
    return p1.x;
}

float horizontalLine(const engine::Vec2& p1, const engine::Vec2&, float)
{
    return p1.y;
}

float yAtX(const engine::Vec2& p1, const engine::Vec2& p2, float x)
{
    const float k = slope(p1, p2);
    const float intercept = p1.y - k * p1.x;
    return intercept + k * x;
}

float xAtY(const engine::Vec2& p1, const engine::Vec2& p2, float y)
{
    const float k = slope(p1, p2);
    const float intercept = p1.y - k * p1.x;
    return (y - intercept) / k;
}

} // namespace

MathUtil2::LineFunc MathUtil2::getLineFunc(const engine::Vec2& p1, const engine::Vec2& p2, int kind)
{
    if (p1.x == p2.x)
        return verticalLine;
    if (p1.y == p2.y)
        return horizontalLine;
    return kind == 0 ? yAtX : xAtY;
}

float MathUtil2::getSlope(const engine::Vec2& p1, const engine::Vec2& p2)
{
    return (p2.y - p1.y) / (p2.x - p1.x);
}
