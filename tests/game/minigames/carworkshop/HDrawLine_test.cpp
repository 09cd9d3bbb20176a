/*
 * Checks how a brush is stamped along a segment, first as plain geometry and then as pixels in a
 * texture. The geometry test calls the static stampPoints and needs no view or scene. The drawing
 * tests share a fixture whose makeLine opens a headless view, runs a scene and returns a line node
 * that is already in it, and they skip when no view can be had. Pixels are read through alphaAt,
 * which runs the renderer before it copies the texture.
 */
#include "game/minigames/carworkshop/HDrawLine.h"

#include "framework/layout/VKLayerJson.h"
#include "platform/host/GLView.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using engine::Vec2;

TEST(HDrawLine, StampsAlongASegment)
{
    struct Case
    {
        const char* label;
        Vec2 from;
        Vec2 to;
        bool interceptive;
        // Expected distance of each stamp from the start, in order; an empty list means no stamp
        // at all.
        std::vector<float> distances;
    };
    // The length is cut into whole steps, so the last stamp lands on the end and the start gets
    // none. Dotted 10 gives three steps of 10/3, while 2.9 is short of one dotted step and gives
    // nothing.
    const Case cases[] = {
        {"solid 10", Vec2(0, 0), Vec2(10, 0), false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"dotted 10", Vec2(0, 0), Vec2(10, 0), true, {10.0f / 3, 20.0f / 3, 10}},
        {"solid under 1", Vec2(5, 5), Vec2(5.9f, 5), false, {}},
        {"dotted under 3", Vec2(5, 5), Vec2(7.9f, 5), true, {}},
        {"dotted exactly 3", Vec2(0, 0), Vec2(0, 3), true, {3}},
        {"zero length", Vec2(4, 4), Vec2(4, 4), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::vector<Vec2> points = HDrawLine::stampPoints(c.from, c.to, c.interceptive);
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(points.size(), c.distances.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].distance(c.from), c.distances[i], 1e-3f);
        // Distances from the start say nothing about direction, so the last stamp is also compared
        // with the end point.
        if (!points.empty())
            EXPECT_NEAR(points.back().distance(c.to), 0.0f, 1e-3f);
    }
}

class HDrawLineDrawing : public ::testing::Test
{
protected:
    HDrawLine* makeLine()
    {
        m_view = engine::GLView::createHeadless(engine::Size(1363, 768));
        if (!m_view)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        m_engine.runScene(scene);
        engine::Sprite* brush = engine::Sprite::create("game/p008_car/line_red.png");
        // An ASSERT cannot be used here, since it returns void and this method returns a pointer.
        EXPECT_NE(brush, nullptr);
        HDrawLine* line = HDrawLine::create(nullptr, brush);
        line->setIsInterceptive(false);
        scene->addChild(line);
        return line;
    }
    // Alpha of the picture's texel at a point of the node's space (y up).
    static int alphaAt(HDrawLine* line, const Vec2& point)
    {
        engine::Director::getInstance()->getRenderer()->render();
        engine::Image* image = line->getRenderTexture()->createImage();
        if (!image)
            return -1;
        const int x = static_cast<int>(point.x);
        // Image rows run from the top down while the node's y runs up: in an image 768 high, y 100
        // is row 667.
        const int y = image->getHeight() - 1 - static_cast<int>(point.y);
        return image->getData()[(static_cast<size_t>(y) * image->getWidth() + x) * 4 + 3];
    }

    engine::TestEngine m_engine;
    // Declared after m_engine, so it is destroyed before it.
    std::unique_ptr<engine::GLView> m_view;
};

TEST_F(HDrawLineDrawing, DrawsClearsAndIgnoresBothWhilePaused)
{
    HDrawLine* line = makeLine();
    if (!line)
        VELLI_SKIP_WITHOUT_GL();
    ASSERT_NE(line->getRenderTexture(), nullptr);
    line->drawLine(Vec2(100, 100), Vec2(200, 100));
    EXPECT_GT(alphaAt(line, Vec2(150, 100)), 0);
    EXPECT_EQ(alphaAt(line, Vec2(150, 300)), 0);

    line->setIsPause(true);
    line->renderTextureClear();
    EXPECT_GT(alphaAt(line, Vec2(150, 100)), 0);
    // Drawn on another row, because the stroke at y 100 is still there and would hide the result.
    line->drawLine(Vec2(100, 300), Vec2(200, 300));
    EXPECT_EQ(alphaAt(line, Vec2(150, 300)), 0);

    line->setIsPause(false);
    line->renderTextureClear();
    EXPECT_EQ(alphaAt(line, Vec2(150, 100)), 0);
}

TEST_F(HDrawLineDrawing, PoolGrowsToTheLongestSegmentThenIsReused)
{
    HDrawLine* line = makeLine();
    if (!line)
        VELLI_SKIP_WITHOUT_GL();
    EXPECT_EQ(line->getPoolSize(), 1);
    line->drawLine(Vec2(0, 0), Vec2(40, 0));
    EXPECT_EQ(line->getPoolSize(), 40);
    // A shorter segment needs 25 stamps and must neither shrink the pool nor add to it.
    line->drawLine(Vec2(0, 10), Vec2(25, 10));
    line->drawLine(Vec2(0, 20), Vec2(40, 20));
    EXPECT_EQ(line->getPoolSize(), 40);
}

} // namespace
