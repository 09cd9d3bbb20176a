/*
 * Checks a block area both as a barrier that a moving line may cross and as a region that may hold
 * a point. Both tests take the same offset area and run a table of cases through it, with
 * SCOPED_TRACE naming the row that failed. The coordinates in the tables are course coordinates,
 * so they already include the offset.
 */
#include "game/minigames/boatrace/BlockRect.h"

#include <gtest/gtest.h>

namespace
{

using engine::Vec2;

// A 100 x 100 area with vertical edges at x 10 and 90, moved to (1000, 200).
BlockRect area()
{
    BlockRect rect(Vec2(10, 100), Vec2(10, 0), Vec2(90, 100), Vec2(90, 0));
    // The offset is added to the corners: the edges stand at x 1010 and 1090 and reach from y 200
    // to y 300.
    rect.setOffset(Vec2(1000, 200));
    return rect;
}

TEST(BlockRect, CrossesEdgeOneBeforeEdgeTwo)
{
    struct Case
    {
        const char* label;
        Vec2 a;
        Vec2 b;
        bool crosses;
        Vec2 point;
    };
    const Case cases[] = {
        {"across both edges: edge 1", Vec2(900, 250), Vec2(1200, 250), true, Vec2(1010, 250)},
        {"across edge 2 only", Vec2(1050, 250), Vec2(1200, 250), true, Vec2(1090, 250)},
        {"between the edges", Vec2(1020, 250), Vec2(1080, 250), false, Vec2(0, 0)},
        {"short of edge 1", Vec2(900, 250), Vec2(1009, 250), false, Vec2(0, 0)},
        {"ending on edge 1", Vec2(900, 250), Vec2(1010, 250), true, Vec2(1010, 250)},
        {"through a corner", Vec2(900, 300), Vec2(1100, 300), true, Vec2(1010, 300)},
        {"above the area", Vec2(900, 301), Vec2(1200, 301), false, Vec2(0, 0)},
        {"parallel to the edges", Vec2(1010, 150), Vec2(1010, 180), false, Vec2(0, 0)},
        {"collinear with edge 1", Vec2(1010, 150), Vec2(1010, 350), false, Vec2(0, 0)},
    };
    const BlockRect rect = area();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rect.isIntersectLine(c.a, c.b), c.crosses);
        // Without a crossing the point is (0, 0), so a caller has to ask isIntersectLine first to
        // tell that from a real point.
        const Vec2 point = rect.getIntersectPoint(c.a, c.b);
        EXPECT_FLOAT_EQ(point.x, c.point.x);
        EXPECT_FLOAT_EQ(point.y, c.point.y);
    }
}

TEST(BlockRect, ContainsPointsBetweenItsEdges)
{
    struct Case
    {
        const char* label;
        Vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {"middle", Vec2(1050, 250), true},
        {"on edge 1", Vec2(1010, 250), true},
        {"on edge 2", Vec2(1090, 250), true},
        {"left of edge 1", Vec2(1009, 250), false},
        {"right of edge 2", Vec2(1091, 250), false},
        {"above the top", Vec2(1050, 301), false},
        {"below the bottom", Vec2(1050, 199), false},
    };
    const BlockRect rect = area();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(rect.containsPoint(c.point), c.inside);
    }
}

} // namespace
