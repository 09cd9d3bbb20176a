#pragma once

#include "platform/base/Geometry.h"

// One blocking area of a river obstacle: four corners in the obstacle picture's own space and the offset that
// carries them into the obstacle's parent space (the course layer). Edge 1 runs from p11 to p12 and edge 2
// from p21 to p22: the two sides the boat's keel line can cross. Plain value.
class BlockRect
{
public:
    BlockRect(const engine::Vec2& p11, const engine::Vec2& p12, const engine::Vec2& p21, const engine::Vec2& p22);

    void setOffset(const engine::Vec2& offset) { m_offset = offset; }
    const engine::Vec2& getOffset() const { return m_offset; }

    // Segments cross when the two closed segments share a point (ends included); parallel and collinear
    // segments never cross. Points in the parent space.
    // The crossing with edge 1, else with edge 2, else (0, 0) for no contact.
    engine::Vec2 getIntersectPoint(const engine::Vec2& a, const engine::Vec2& b) const;
    bool isIntersectLine(const engine::Vec2& a, const engine::Vec2& b) const;
    // Inside the area between the two edges, p21.y taken as its top and p22.y as its bottom.
    bool containsPoint(const engine::Vec2& point) const;

    // Whether segments a-b and c-d cross, and where.
    static bool crossSegments(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                              const engine::Vec2& d, engine::Vec2* crossing);

private:
    engine::Vec2 m_p11;
    engine::Vec2 m_p12;
    engine::Vec2 m_p21;
    engine::Vec2 m_p22;
    engine::Vec2 m_offset;
};
