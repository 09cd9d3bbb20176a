#include "game/core/Box2dDebug.h"

#include "game/core/Box2dHelper.h"
#include "platform/nodes/DrawNode.h"
#include "platform/testing/TestEngine.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

// (1, 0.5, 0.25) at alpha 0.5, premultiplied: the open forms, and the solid forms at half the colour.
const engine::Color4B kOpen(128, 64, 32, 128);
const engine::Color4B kSolid(64, 32, 16, 128);
const b2Color kColor(1.0f, 0.5f, 0.25f, 1.0f);

// The farthest any drawn vertex lies from the point, in pixels.
float reach(const engine::DrawNode& node, const engine::Vec2& from)
{
    float farthest = 0.0f;
    for (const engine::TexturedVertex& v : node.getTriangles())
        farthest = std::max(farthest, (v.position - from).length());
    return farthest;
}

} // namespace

TEST(Box2dDebug, DrawsShapesAtTheRatioInHalfTransparentColours)
{
    engine::TestEngine engine;
    const b2Vec2 square[] = {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 1), b2Vec2(0, 1)};
    const struct
    {
        const char* label;
        std::function<void(Box2dDebug&)> draw;
        size_t triangles;
        engine::Color4B color;
        engine::Vec2 centre;
        float reach;
    } cases[] = {
        // A 0.5 m circle at (1, 0) m is 16 px at (32, 0), as a fan of 18 segments.
        {"circle", [](Box2dDebug& d) { d.DrawCircle(b2Vec2(1, 0), 0.5f, kColor); }, 18, kOpen,
         engine::Vec2(32, 0), 16.0f},
        {"solid circle, axis not drawn",
         [](Box2dDebug& d) { d.DrawSolidCircle(b2Vec2(1, 0), 0.5f, b2Vec2(1, 0), kColor); }, 18, kSolid,
         engine::Vec2(32, 0), 16.0f},
        {"polygon", [&square](Box2dDebug& d) { d.DrawPolygon(square, 4, kColor); }, 2, kOpen, engine::Vec2(0, 0),
         std::sqrt(2.0f) * 32.0f},
        // The border is transparent black, so only the fill shows.
        {"solid polygon", [&square](Box2dDebug& d) { d.DrawSolidPolygon(square, 4, kColor); }, 2, kSolid,
         engine::Vec2(0, 0), std::sqrt(2.0f) * 32.0f},
        // A band of radius 1 with round ends: two triangles and two fans.
        {"segment", [](Box2dDebug& d) { d.DrawSegment(b2Vec2(0, 0), b2Vec2(1, 0), kColor); }, 34, kOpen,
         engine::Vec2(0, 0), 33.0f},
        {"point", [](Box2dDebug& d) { d.DrawPoint(b2Vec2(1, 1), 4.0f, kColor); }, 0, kOpen, engine::Vec2(0, 0), 0.0f},
        {"transform", [](Box2dDebug& d) { d.DrawTransform(b2Transform(b2Vec2(1, 1), b2Rot(0.5f))); }, 0, kOpen,
         engine::Vec2(0, 0), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::DrawNode* node = engine::DrawNode::create();
        Box2dDebug drawer(node, 32.0f);
        c.draw(drawer);
        const auto& vertices = node->getTriangles();
        ASSERT_EQ(vertices.size(), 3 * c.triangles);
        for (const engine::TexturedVertex& v : vertices)
            EXPECT_EQ(v.color, c.color);
        EXPECT_NEAR(reach(*node, c.centre), c.reach, 0.01f);
    }
}

TEST(Box2dDebug, WorldDrawsTwoSidedEdgeAsOneSegment)
{
    engine::TestEngine engine;
    const std::unique_ptr<b2World> world = Box2dHelper::createWorld(b2Vec2(0.0f, -9.8f));
    ASSERT_NE(Box2dHelper::createEdge(world.get(), 0, 0, engine::Vec2(0, 0), engine::Vec2(64, 0), true, nullptr),
              nullptr);
    engine::DrawNode* node = engine::DrawNode::create();
    Box2dDebug drawer(node, 32.0f);
    world->SetDebugDraw(&drawer);

    // No flags are set by the drawer: nothing is drawn until the caller asks for shapes.
    world->DebugDraw();
    EXPECT_TRUE(node->getTriangles().empty());

    // Box2D also calls DrawPoint at both ends of a two-sided edge; those draw nothing.
    drawer.SetFlags(b2Draw::e_shapeBit);
    world->DebugDraw();
    EXPECT_EQ(node->getTriangles().size(), 3u * 34u);
    for (const engine::TexturedVertex& v : node->getTriangles())
    {
        EXPECT_GE(v.position.x, -1.01f);
        EXPECT_LE(v.position.x, 65.01f);
        EXPECT_LE(std::fabs(v.position.y), 1.01f);
    }
    world->SetDebugDraw(nullptr);
}
