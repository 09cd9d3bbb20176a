/*
 * Checks overlap between oriented boxes, first as a whole on a table of shapes, then through its
 * parts: the axes taken from a box's edges, the projection of its vertices onto an axis, and the
 * corners read from a transformed node. Small helpers build boxes from explicit corners, so shapes
 * that have collapsed to a segment or a point can be tested too.
 */
#include "game/minigames/fruitseesaw/MYOBB.h"

#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Corners go in order around the outline, since neighbouring vertices form the edges that the axes
// come from.
struct Corners
{
    VECTOR2 v[4];
};

MYOBB* boxOf(const Corners& corners)
{
    MYOBB* box = MYOBB::create();
    for (int i = 0; i < 4; ++i)
        box->setVertex(i, corners.v[i]);
    return box;
}

// (x, y) is the corner with the smallest coordinates; the others follow counter-clockwise with y
// up.
Corners square(float x, float y, float size)
{
    return Corners{{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}};
}

// A square turned 45 degrees around (cx, cy), its corners half a diagonal away.
Corners diamond(float cx, float cy, float halfDiagonal)
{
    const float h = halfDiagonal;
    return Corners{{{cx - h, cy}, {cx, cy - h}, {cx + h, cy}, {cx, cy + h}}};
}

// Four equal corners, so every edge has zero length.
Corners point(float x, float y)
{
    return Corners{{{x, y}, {x, y}, {x, y}, {x, y}}};
}

} // namespace

TEST(MYOBB, OverlapTable)
{
    // Half the diagonal of a unit square, about 0.707. In the "gap above a corner" case the
    // diamond's centre is 0.424 beyond (1, 1) on both axes. Its left corner is at x 0.717, so the
    // shapes overlap along x and y, but 0.424 + 0.424 = 0.849 exceeds 0.707 and only a diagonal
    // axis separates them.
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* label;
        Corners a;
        Corners b;
        bool overlaps;
    } cases[] = {
        {"unit squares sharing an edge", square(0, 0, 1), square(1, 0, 1), true},
        {"unit squares sharing a corner", square(0, 0, 1), square(1, 1, 1), true},
        {"a box and itself", square(3, 4, 2), square(3, 4, 2), true},
        // The left corner lies 0.01 right of the square's side at x 1; the axis-aligned boxes intersect.
        {"diamond corner just outside a side", square(0, 0, 1), diamond(1.01f + half, 0.9f, half), false},
        {"diamond corner just inside a side", square(0, 0, 1), diamond(0.99f + half, 0.9f, half), true},
        {"diamond corner gap above a corner", square(0, 0, 1), diamond(1.0f + half * 0.6f, 1.0f + half * 0.6f, half),
            false},
        {"apart along x", square(0, 0, 1), square(1.01f, 0, 1), false},
        {"apart along y", square(0, 0, 1), square(0, -1.01f, 1), false},
        {"apart along a diagonal", diamond(0, 0, 1), diamond(1.5f, 1.5f, 1), false},
        {"point inside a box", square(0, 0, 2), point(1, 1), true},
        {"point outside a box", square(0, 0, 2), point(3, 1), false},
        {"segment across a box", square(0, 0, 2), Corners{{{-1, 1}, {3, 1}, {3, 1}, {-1, 1}}}, true},
        {"segment beside a box", square(0, 0, 2), Corners{{{-1, 3}, {3, 3}, {3, 3}, {-1, 3}}}, false},
    };
    engine::TestEngine engine;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MYOBB* a = boxOf(c.a);
        MYOBB* b = boxOf(c.b);
        // Asked both ways, because the answer must not depend on which box is the caller.
        EXPECT_EQ(a->isCollidWithMYOBB(b), c.overlaps);
        EXPECT_EQ(b->isCollidWithMYOBB(a), c.overlaps);
    }
}

TEST(MYOBB, DegenerateEdgesGiveNoAxisAndNoNaN)
{
    engine::TestEngine engine;
    MYOBB* dot = boxOf(point(5, 5));
    VECTOR2 axes[4];
    // A zero-length edge has no direction, and normalising it would divide zero by zero, so such
    // edges have to be skipped and left out of the returned count.
    EXPECT_EQ(dot->getAxies(axes), 0);
    for (const VECTOR2& axis : axes)
    {
        EXPECT_FALSE(std::isnan(axis.x));
        EXPECT_FALSE(std::isnan(axis.y));
    }
    MYOBB* unit = boxOf(square(0, 0, 1));
    EXPECT_EQ(unit->getAxies(axes), 4);
    EXPECT_FLOAT_EQ(axes[0].x, 0.0f);
    // The first edge runs along x, so its axis is vertical. Either direction serves for a
    // projection, hence the absolute value.
    EXPECT_FLOAT_EQ(std::fabs(axes[0].y), 1.0f);
}

TEST(MYOBB, ProjectionSpansTheVerticesAndTouchingOverlaps)
{
    engine::TestEngine engine;
    MYOBB* box = boxOf(square(2, 3, 4));
    const Projection onX = box->getProjection(VECTOR2{1, 0});
    EXPECT_FLOAT_EQ(onX.getMin(), 2.0f);
    EXPECT_FLOAT_EQ(onX.getMax(), 6.0f);
    const Projection touching(6.0f, 8.0f);
    const Projection apart(6.001f, 8.0f);
    // Intervals that share just an end point overlap, which is why squares sharing an edge or a
    // corner count as colliding in the table above.
    EXPECT_TRUE(onX.overlap(&touching));
    EXPECT_FALSE(onX.overlap(&apart));
    EXPECT_FALSE(onX.overlap(nullptr));
}

TEST(MYOBB, BoxOfANodeTakesItsCornersThroughEveryTransform)
{
    engine::TestEngine engine;
    engine::Node* parent = engine::Node::create();
    engine::Node* node = engine::Node::create();
    parent->addChild(node);
    parent->setPosition(100.0f, 0.0f);
    parent->setScale(2.0f);
    node->setContentSize(engine::Size(10.0f, 20.0f));
    node->setPosition(5.0f, 5.0f);
    node->setScaleX(-1.0f);
    node->setRotation(90.0f);
    // Mirrored, then turned a quarter clockwise: (x, y) becomes (y, x), then placed and doubled.
    const VECTOR2 expected[4] = {{110, 10}, {110, 30}, {150, 30}, {150, 10}};
    // Vertices follow the content corners (0, 0), (10, 0), (10, 20), (0, 20). Tracing the second:
    // (10, 0) becomes (0, 10), moves by 5 to (5, 15), doubles to (10, 30) and shifts by 100 to
    // (110, 30).
    MYOBB* box = MYOBB::getMYOBB(node);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(box->getVertex(i).x, expected[i].x, 1e-3f);
        EXPECT_NEAR(box->getVertex(i).y, expected[i].y, 1e-3f);
    }
    EXPECT_EQ(MYOBB::getMYOBB(nullptr), nullptr);
}
