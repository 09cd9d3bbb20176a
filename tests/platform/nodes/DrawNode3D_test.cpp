/*
 * Covers a node that collects 3D line segments as pairs of coloured vertices and draws them
 * together in one call. The first two tests need an engine but no view: they check how the vertex
 * capacity grows and which vertices a cube adds. The render tests draw the node into a frame and
 * check pixels, draw counts, lines kept across a trip to the background, and depth against a
 * model.
 */
#include "platform/nodes/DrawNode3D.h"

#include "platform/base/AABB.h"
#include "platform/nodes/Sprite3D.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using engine::Color4B;
using engine::Color4F;
using engine::DrawNode3D;
using engine::Vec3;

namespace
{

const Color4F kGreen(0.0f, 1.0f, 0.0f, 1.0f);

TEST(DrawNode3D, CapacityStartsAt512AndGrowsByTheRule)
{
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        // Vertices already there, then the room asked for.
        size_t existing;
        size_t more;
        size_t capacity;
    };
    // When existing + more exceeds the capacity, the capacity grows by the larger of itself and
    // more. From 512, asking for 13 on top of 500 gives 512 + 512 = 1024, and asking for 600 on
    // top of nothing gives 512 + 600 = 1112.
    const Case cases[] = {
        {"fits exactly", 500, 12, 512},
        {"one past, few more: doubles", 500, 13, 1024},
        {"more just below the capacity: doubles", 10, 511, 1024},
        {"more equal to the capacity: grows by them", 10, 512, 1024},
        {"more above the capacity: grows by them", 10, 513, 1025},
        {"nothing there, many more", 0, 600, 1112},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        DrawNode3D* node = DrawNode3D::create();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getCapacity(), DrawNode3D::kInitialCapacity);
        // A line adds two vertices, so the existing counts in the table have to be even.
        for (size_t i = 0; i < c.existing / 2; ++i)
            node->drawLine(Vec3(), Vec3(1, 1, 1), kGreen);
        ASSERT_EQ(node->getVertexCount(), c.existing);
        node->ensureCapacity(c.more);
        EXPECT_EQ(node->getCapacity(), c.capacity);
        // Reserving room adds no vertices.
        EXPECT_EQ(node->getVertexCount(), c.existing);
    }
}

TEST(DrawNode3D, DrawCubeAddsTheTwelveEdgesAsByteColouredLines)
{
    // This variable shares its name with the namespace. engine::AABB below still works because
    // lookup of a name before :: ignores variables.
    engine::TestEngine engine;
    DrawNode3D* node = DrawNode3D::create();
    ASSERT_NE(node, nullptr);
    Vec3 corners[8];
    engine::AABB(Vec3(-1, -2, -3), Vec3(1, 2, 3)).getCorners(corners);
    node->drawCube(corners, kGreen);
    ASSERT_EQ(node->getVertexCount(), 24u);
    // The order drawCube emits its edges in: the face 0..3, the face 4..7, then the four edges
    // that join them. With the order getCorners uses, corner 0 faces 7 and 1 faces 6, not 4 and 5.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE("edge " + std::to_string(i));
        for (int end = 0; end < 2; ++end)
        {
            // Edge i fills vertices 2i and 2i + 1; edge 8, for example, puts corners 0 and 7 at 16
            // and 17.
            const DrawNode3D::Vertex& v = node->getVertices()[i * 2 + end];
            EXPECT_EQ(v.position, corners[edges[i][end]]);
            EXPECT_EQ(v.color.r, 0);
            EXPECT_EQ(v.color.g, 255);
            EXPECT_EQ(v.color.b, 0);
            EXPECT_EQ(v.color.a, 255);
        }
    }
    // Each pair of corners on an edge differs along one axis only.
    for (int i = 0; i < 12; ++i)
    {
        const Vec3 d = corners[edges[i][0]] - corners[edges[i][1]];
        // The comparisons add up as 0 or 1 each. A face diagonal would give 2 and a diagonal
        // through the cube 3.
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1) << i;
    }
    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0u);
    EXPECT_EQ(node->getCapacity(), DrawNode3D::kInitialCapacity);
}

// Adds nothing to RenderTest but a suite name of its own: googletest does not let TEST and TEST_F
// share a suite, and DrawNode3D is taken by the plain tests above.
class DrawNode3DRender : public engine::RenderTest
{
};

TEST_F(DrawNode3DRender, DrawsLinesCountsOneCallAndSurvivesTheForegroundEvent)
{
    DrawNode3D* node = DrawNode3D::create();
    ASSERT_NE(node, nullptr);
    // The node is drawn twice with events in between, so the test holds its own reference; the
    // release at the end balances it.
    node->retain();
    // Half-pixel rows, so the lines cover one row without ambiguity.
    node->drawLine(Vec3(0, 10.5f, 0), Vec3(64, 10.5f, 0), kGreen);
    node->drawLine(Vec3(0, 50.5f, 0), Vec3(64, 50.5f, 0), Color4F(1, 0, 0, 1));
    drawTree(node);
    EXPECT_EQ(renderer()->getDrawCalls(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 4u);
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 10), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 50), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 30), Color4B(0, 0, 0, 255)));

    m_engine->enterBackground();
    m_engine->enterForeground();
    // Lines are kept across the trip. The next one is added to them, so the second draw has 4 + 2
    // = 6 vertices, still in one call.
    EXPECT_EQ(node->getVertexCount(), 4u);
    node->drawLine(Vec3(0, 30.5f, 0), Vec3(64, 30.5f, 0), kGreen);
    drawTree(node);
    EXPECT_EQ(renderer()->getDrawCalls(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 6u);
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 10), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(20, 30), Color4B(0, 255, 0, 255)));
    node->release();
}

TEST_F(DrawNode3DRender, LinesBehindANearerModelAreHidden)
{
    engine::Node* root = engine::Node::create();
    engine::Sprite3D* cube =
        engine::Sprite3D::create(std::string(VELLI_TEST_DATA) + "/platform/nodes/data/model3d/cube.obj");
    ASSERT_NE(cube, nullptr);
    cube->setPosition(32, 32);
    cube->setScale(20.0f);
    root->addChild(cube);
    DrawNode3D* lines = DrawNode3D::create();
    // Larger z is nearer to the viewer: this line runs behind the cube's visible face and the next
    // one in front of it.
    lines->drawLine(Vec3(0, 32.5f, -5), Vec3(64, 32.5f, -5), kGreen);
    lines->drawLine(Vec3(0, 32.5f, 5), Vec3(64, 32.5f, 5), Color4F(1, 0, 0, 1));
    root->addChild(lines);
    drawTree(root);
    // Outside the cube both lines show, the later (red) on top; inside, the far green line stays behind the
    // white cube and the near red one in front of it.
    EXPECT_TRUE(engine::colorNear(pixelAt(4, 32), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(255, 0, 0, 255)));
    // The red line covers the green one at both probes, so the first draw cannot show whether the
    // cube hides it. The green line is drawn again alone for that.
    lines->clear();
    lines->drawLine(Vec3(0, 32.5f, -5), Vec3(64, 32.5f, -5), kGreen);
    drawTree(root);
    EXPECT_TRUE(engine::colorNear(pixelAt(4, 32), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(engine::colorNear(pixelAt(32, 32), Color4B(255, 255, 255, 255)));
    // The lines take one call, as in the test above; the other two come from the cube.
    EXPECT_EQ(renderer()->getDrawCalls(), 3u);
}

} // namespace
