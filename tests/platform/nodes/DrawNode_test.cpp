/*
 * Draws shapes with DrawNode and checks them in two ways: as the triangle list the node collects,
 * and as pixels once the tree is rendered. The geometry tests run on a bare TestEngine and read
 * getTriangles() straight after the drawing call. The pixel test hangs the node under a root,
 * renders it through the RenderTest fixture and reads colours back. Drawing calls add to one list
 * in the node until clear() empties it.
 */
#include "platform/nodes/DrawNode.h"

#include "platform/testing/TestEngine.h"

#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace engine
{
namespace
{

// The limits start inverted so that the first vertex replaces them. An empty list would therefore
// give a box of negative size, which is why the case with no triangles skips this call.
Rect bounds(const std::vector<TexturedVertex>& vertices)
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TexturedVertex& v : vertices)
    {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxX = std::max(maxX, v.position.x);
        maxY = std::max(maxY, v.position.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

TEST(DrawNode, ShapesBecomeTrianglesInNodeSpace)
{
    TestEngine engine;
    const Vec2 square[] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    const Color4F halfRed(1, 0, 0, 0.5f);
    const struct
    {
        const char* label;
        std::function<void(DrawNode*)> draw;
        size_t triangles;
        // A polygon's border argument is a full width centred on the edge: 2 turns the 0 to 10
        // square into -1 to 11. A segment's argument is a radius: 1 gives y from -1 to 1. The
        // ellipse is radius 4 scaled by (2, 1), hence x from -8 to 8.
        Rect box;
    } cases[] = {
        {"filled square, no border", [&](DrawNode* n) { n->drawPolygon(square, 4, halfRed, 0, halfRed); }, 2,
         Rect(0, 0, 10, 10)},
        // Each edge: a band of 2 triangles and two round ends of 16.
        {"square with border", [&](DrawNode* n) { n->drawPolygon(square, 4, halfRed, 2, halfRed); }, 2 + 4 * 34,
         Rect(-1, -1, 12, 12)},
        {"transparent border is skipped",
         [&](DrawNode* n) { n->drawPolygon(square, 4, halfRed, 2, Color4F(0, 0, 0, 0)); }, 2, Rect(0, 0, 10, 10)},
        {"too few points", [&](DrawNode* n) { n->drawPolygon(square, 2, halfRed, 1, halfRed); }, 0, Rect()},
        {"circle of 8 segments", [&](DrawNode* n) { n->drawSolidCircle(Vec2(5, 5), 4, 0, 8, halfRed); }, 8,
         Rect(1, 1, 8, 8)},
        {"ellipse", [&](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 4, 0, 4, 2, 1, halfRed); }, 4,
         Rect(-8, -4, 16, 8)},
        {"segment with round ends", [&](DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(10, 0), 1, halfRed); }, 34,
         Rect(-1, -1, 12, 2)},
        {"dot", [&](DrawNode* n) { n->drawDot(Vec2(3, 3), 2, halfRed); }, 16, Rect(1, 1, 4, 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        DrawNode* node = DrawNode::create();
        c.draw(node);
        // Triangles share no vertices, so the bordered square with its 2 + 4 * 34 = 138 triangles
        // needs 414 entries.
        ASSERT_EQ(node->getTriangles().size(), c.triangles * 3);
        if (c.triangles == 0)
            continue;
        const Rect box = bounds(node->getTriangles());
        EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-3f);
        EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-3f);
        EXPECT_NEAR(box.getMaxX(), c.box.getMaxX(), 1e-3f);
        EXPECT_NEAR(box.getMaxY(), c.box.getMaxY(), 1e-3f);
        // Premultiplied for the (ONE, ONE_MINUS_SRC_ALPHA) blend.
        EXPECT_EQ(node->getTriangles()[0].color, Color4B(128, 0, 0, 128));
    }
}

TEST(DrawNode, ClearRemovesEverything)
{
    TestEngine engine;
    DrawNode* node = DrawNode::create();
    node->drawDot(Vec2(0, 0), 1, Color4F(1, 1, 1, 1));
    node->clear();
    EXPECT_TRUE(node->getTriangles().empty());
    node->drawDot(Vec2(0, 0), 1, Color4F(1, 1, 1, 1));
    EXPECT_EQ(node->getTriangles().size(), 16u * 3);
}

using DrawNodeDrawTest = RenderTest;

TEST_F(DrawNodeDrawTest, ShapesPaintTheirPixelsBlendedOverWhatIsThere)
{
    Node* root = Node::create();
    DrawNode* node = DrawNode::create();
    const Vec2 square[] = {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20), Vec2(0, 20)};
    node->drawPolygon(square, 4, Color4F(1, 0, 0, 0.5f), 0, Color4F(0, 0, 0, 0));
    node->drawDot(Vec2(40, 10), 4, Color4F(0, 1, 0, 1));
    node->drawSegment(Vec2(0, 40), Vec2(40, 40), 2, Color4F(0, 0, 1, 1));
    // Shifts the shapes by (10, 5): the square covers x 10 to 30 and y 5 to 25, the dot is centred
    // at (50, 15), and the segment starts at x 10, so its radius of 2 still reaches x 8.
    node->setPosition(10, 5);
    root->addChild(node);
    drawTree(root);
    const struct
    {
        const char* label;
        int x;
        int y;
        Color4B expected;
    } cases[] = {
        {"half red square over black", 20, 15, Color4B(128, 0, 0, 255)},
        {"outside the square", 35, 30, Color4B(0, 0, 0, 255)},
        {"dot", 50, 15, Color4B(0, 255, 0, 255)},
        {"segment", 30, 45, Color4B(0, 0, 255, 255)},
        {"segment's round end", 8, 45, Color4B(0, 0, 255, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(colorNear(pixelAt(c.x, c.y), c.expected));
    }
    // The same probe that was half red must now be black, so the triangles of the first draw may
    // not linger.
    node->clear();
    drawTree(root);
    EXPECT_TRUE(colorNear(pixelAt(20, 15), Color4B(0, 0, 0, 255)));
}

} // namespace
} // namespace engine
