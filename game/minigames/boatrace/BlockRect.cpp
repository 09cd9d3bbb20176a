/*
 * Tests whether line segments touch a blocking area's two edges and whether a point lies between
 * them. The corners stay in picture space: the segment queries add m_offset to them, while
 * containsPoint takes it off the point instead. Both ways give results for the parent space,
 * provided the owner refreshes the offset after each move.
 */
#include "game/minigames/boatrace/BlockRect.h"

#include <cmath>

namespace
{

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// x of the line through a and b at height y; the left end for a level line.
float lineXAt(const engine::Vec2& a, const engine::Vec2& b, float y)
{
    if (a.y == b.y)
        return std::fmin(a.x, b.x);
    return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
}

} // namespace

BlockRect::BlockRect(const engine::Vec2& p11, const engine::Vec2& p12, const engine::Vec2& p21,
                     const engine::Vec2& p22)
    : m_p11(p11), m_p12(p12), m_p21(p21), m_p22(p22)
{
}

bool BlockRect::crossSegments(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                              const engine::Vec2& d, engine::Vec2* crossing)
{
    // Doubles, so that corners and keel ends on whole points meet exactly at the segments' ends.
    const double rx = double(b.x) - a.x;
    const double ry = double(b.y) - a.y;
    const double sx = double(d.x) - c.x;
    const double sy = double(d.y) - c.y;
    const double denominator = cross(rx, ry, sx, sy);
    // Zero means parallel or collinear segments, or one of no length; leaving here also keeps the
    // divisions below from dividing by zero.
    if (denominator == 0.0)
        return false;
    const double qx = double(c.x) - a.x;
    const double qy = double(c.y) - a.y;
    // Solves a + t * r = c + u * s. For a (0, 0), b (4, 0), c (2, -1), d (2, 1) the denominator is
    // 8 and t and u are both 0.5, so the crossing is (2, 0).
    const double t = cross(qx, qy, sx, sy) / denominator;
    const double u = cross(qx, qy, rx, ry) / denominator;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return false;
    if (crossing)
        *crossing = engine::Vec2(static_cast<float>(a.x + t * rx), static_cast<float>(a.y + t * ry));
    return true;
}

engine::Vec2 BlockRect::getIntersectPoint(const engine::Vec2& a, const engine::Vec2& b) const
{
    engine::Vec2 crossing;
    if (crossSegments(a, b, m_p11 + m_offset, m_p12 + m_offset, &crossing))
        return crossing;
    if (crossSegments(a, b, m_p21 + m_offset, m_p22 + m_offset, &crossing))
        return crossing;
    return engine::Vec2(0.0f, 0.0f);
}

bool BlockRect::isIntersectLine(const engine::Vec2& a, const engine::Vec2& b) const
{
    return crossSegments(a, b, m_p11 + m_offset, m_p12 + m_offset, nullptr) ||
           crossSegments(a, b, m_p21 + m_offset, m_p22 + m_offset, nullptr);
}

bool BlockRect::containsPoint(const engine::Vec2& point) const
{
    const engine::Vec2 d = point - m_offset;
    if (d.x < m_p11.x && d.x < m_p12.x)
        return false;
    if (d.x > m_p21.x && d.x > m_p22.x)
        return false;
    // The y range has to be settled before lineXAt, which would otherwise extend the edges beyond
    // their corners.
    if (d.y > m_p21.y || d.y < m_p22.y)
        return false;
    if (d.x < lineXAt(m_p11, m_p12, d.y))
        return false;
    return d.x <= lineXAt(m_p21, m_p22, d.y);
}
