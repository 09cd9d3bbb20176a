/*
 * Checks the hit tests that decide where a dragged item lands: on the car body, on a wheel or on a
 * decoration point. Plain layers with known rectangles take the place of the real sprites, so each
 * answer follows from simple coordinates. The three functions do not share one rule: the body test
 * accepts touching rectangles, while wheels and decoration points are stricter.
 */
#include "game/minigames/carworkshop/ZRP008Logical.h"

#include "framework/nodes/VKLayer.h"
#include "game/mainmap/ZRCarStruct.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::Vec2;

class ZRP008LogicalTest : public ::testing::Test
{
protected:
    ZRP008LogicalTest()
    {
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }
    // A layer of that size with its lower left corner at origin (world).
    VKLayer* box(const Vec2& origin, const engine::Size& size)
    {
        VKLayer* layer = VKLayer::create();
        layer->setContentSize(size);
        layer->setPosition(origin);
        // The scene is the direct parent, so positions can be read as world coordinates.
        m_scene->addChild(layer);
        return layer;
    }
    // The index kept in the record is the number the decoration test hands back, not the place in
    // the list.
    VKLayer* point(const Vec2& at, int index)
    {
        VKLayer* layer = box(at, engine::Size(10, 10));
        layer->setUserObject(ZRCarStruct::carDecoPointLayerInfo::create(index, 0));
        return layer;
    }

    engine::TestEngine m_engine;
    engine::Scene* m_scene = nullptr;
};

TEST_F(ZRP008LogicalTest, ItemAgainstCarCountsTouchingEdges)
{
    // The car covers x 100 to 200 and y 100 to 150.
    VKLayer* car = box(Vec2(100, 100), engine::Size(100, 50));
    struct Case
    {
        const char* label;
        Vec2 origin;
        bool byPosition;
        bool expected;
    };
    // Items are 20 by 20. One at x 200 shares the car's right edge and counts; at 200.5 it does
    // not. With byPosition the item's position alone is tested: the last item reaches from 90 to
    // 110 and overlaps the car, but (90, 90) lies outside.
    const Case cases[] = {
        {"overlapping", Vec2(150, 120), false, true},
        {"touching the right edge", Vec2(200, 120), false, true},
        {"just past it", Vec2(200.5f, 120), false, false},
        {"touching the top edge", Vec2(120, 150), false, true},
        {"position inside", Vec2(150, 120), true, true},
        {"position on the edge", Vec2(200, 150), true, true},
        {"position outside, rectangles overlap", Vec2(90, 90), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKLayer* item = box(c.origin, engine::Size(20, 20));
        EXPECT_EQ(ZRP008Logical::selectItemCollisionCar(item, car, c.byPosition), c.expected);
        item->removeFromParent();
    }
    // A missing item is a miss, not an error.
    EXPECT_FALSE(ZRP008Logical::selectItemCollisionCar(nullptr, car, false));
}

TEST_F(ZRP008LogicalTest, WheelHitNeedsTheWheelCentreFrontFirst)
{
    VKLayer* front = box(Vec2(100, 100), engine::Size(10, 10));
    VKLayer* back = box(Vec2(130, 100), engine::Size(10, 10));
    struct Case
    {
        const char* label;
        Vec2 origin;
        engine::Size size;
        int expected;
    };
    // Result 1 is the front wheel, 2 the back wheel and -1 none. The point tested is the wheel's
    // position, which for these layers is the lower left corner: (100, 100) and (130, 100). That
    // is why the item from 101 to 109 misses although it lies on the front wheel, and why the wide
    // item from 90 to 150 holds both points.
    const Case cases[] = {
        {"front only", Vec2(90, 90), engine::Size(20, 20), 1},
        {"both: front wins", Vec2(90, 90), engine::Size(60, 20), 1},
        {"back only", Vec2(125, 95), engine::Size(10, 10), 2},
        {"over the wheel but not its centre", Vec2(101, 101), engine::Size(8, 8), -1},
        {"neither", Vec2(300, 300), engine::Size(20, 20), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKLayer* item = box(c.origin, c.size);
        EXPECT_EQ(ZRP008Logical::wheelIsCollisionWheels(item, front, back), c.expected);
        item->removeFromParent();
    }
}

TEST_F(ZRP008LogicalTest, DecoDropTakesTheFirstPointInCarOrder)
{
    const std::vector<VKLayer*> points = {point(Vec2(100, 100), 1), point(Vec2(120, 100), 2),
                                          point(Vec2(200, 100), 3)};
    int index = 0;
    // This item spans x 110 to 130. It touches the right edge of point 1 at 110, but that is not a
    // hit here, so point 2 is the answer.
    VKLayer* both = box(Vec2(110, 90), engine::Size(20, 20));
    EXPECT_TRUE(ZRP008Logical::decoCollisionDecoPoints(both, points, &index));
    EXPECT_EQ(index, 2);
    // From 90 to 130 it covers points 1 and 2, and the earlier one in the list wins.
    VKLayer* wide = box(Vec2(90, 90), engine::Size(40, 20));
    EXPECT_TRUE(ZRP008Logical::decoCollisionDecoPoints(wide, points, &index));
    EXPECT_EQ(index, 1);
    VKLayer* none = box(Vec2(400, 400), engine::Size(20, 20));
    EXPECT_FALSE(ZRP008Logical::decoCollisionDecoPoints(none, points, &index));
    // A miss overwrites the old index with -1, so a caller cannot pick up the result of an earlier
    // drop.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(ZRP008Logical::decoCollisionDecoPoints(none, {}, &index));
}

} // namespace
