/*
 * Runs the workshop's animations on the test clock and checks their start, end and callback times.
 * Each test starts an effect, steps the engine by fixed amounts and reads the node afterwards.
 * Checks made without a step in between show what an effect does at once, before its first frame.
 * The last test moves whole cars, found by id through the iterator.
 */
#include "game/minigames/carworkshop/ZRP008GameEffect.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/mainmap/ZRCarDeco.h"
#include "game/minigames/carworkshop/ZRP008CarIterator.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"
#include "platform/clock/Random.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using engine::Vec2;

class ZRP008GameEffectTest : public ::testing::Test
{
protected:
    ZRP008GameEffectTest()
    {
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }
    // The properties are saved last, so that they include the position just set.
    VKSprite* sprite(const Vec2& at)
    {
        VKSprite* node = VKSprite::create("game/p008_car/ui/color1.png");
        node->setPosition(at);
        m_scene->addChild(node);
        node->saveCurrentProperties();
        return node;
    }

    engine::TestEngine m_engine;
    engine::Scene* m_scene = nullptr;
};

TEST_F(ZRP008GameEffectTest, ItemJumpStopsFollowingEndsTransparentAndCallsBackAfterTheFade)
{
    VKSprite* leader = sprite(Vec2(100, 100));
    VKSprite* item = sprite(Vec2(100, 100));
    // The item follows another node first, because a follower would be pulled back during the
    // jump. The effect has to end the following itself, and this is checked before any frame runs.
    item->followNode(leader, Vec2(), true, true);
    bool called = false;
    ZRP008GameEffect::ItemJumpPos(item, Vec2(500, 300), [&]() { called = true; }, false);
    EXPECT_EQ(item->getFollowingNode(), nullptr);
    // At 0.55 seconds the item has arrived but the callback is still due; at 0.65 the fade is over
    // and it has been called.
    m_engine.stepSeconds(0.55f);
    EXPECT_NEAR(item->getPositionX(), 500.0f, 0.01f);
    EXPECT_FALSE(called);
    m_engine.stepSeconds(0.1f);
    EXPECT_TRUE(called);
    EXPECT_EQ(item->getOpacity(), 0);
}

TEST_F(ZRP008GameEffectTest, ItemJumpTurnStaysWithinFourteenDegrees)
{
    // Both extremes start at 0, so the strict comparisons at the end pass only if some seeds
    // turned the item each way.
    float smallest = 0.0f;
    float largest = 0.0f;
    for (int seed = 0; seed < 40; ++seed)
    {
        // Fixed seeds for both the device and the engine make the forty turns the same on each
        // run.
        engine::Random::setDeviceSeed(seed);
        engine::Random::seedEngine(seed);
        VKSprite* item = sprite(Vec2(100, 100));
        ZRP008GameEffect::ItemJumpPos(item, Vec2(200, 100), {}, true);
        m_engine.stepSeconds(0.7f);
        smallest = std::min(smallest, item->getRotation());
        largest = std::max(largest, item->getRotation());
        // Removed so that items from earlier seeds do not pile up in the scene.
        item->removeFromParent();
    }
    EXPECT_GE(smallest, -14.0f);
    EXPECT_LE(largest, 14.0f);
    EXPECT_LT(smallest, 0.0f);
    EXPECT_GT(largest, 0.0f);
}

TEST_F(ZRP008GameEffectTest, MaskFadeStartsFromTheOppositeOpacity)
{
    VKSprite* mask = sprite(Vec2(0, 0));
    // The mask is set to the end value on purpose: the fade must set its own start, 0, or it would
    // have nothing to show. Full strength for the mask is 153, not 255.
    mask->setOpacity(153);
    ZRP008GameEffect::maskFadeInOrOut(mask, true);
    EXPECT_EQ(mask->getOpacity(), 0);
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(mask->getOpacity(), 153);
    mask->setOpacity(0);
    ZRP008GameEffect::maskFadeInOrOut(mask, false);
    EXPECT_EQ(mask->getOpacity(), 153);
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(mask->getOpacity(), 0);
}

TEST_F(ZRP008GameEffectTest, ArrowReleaseIsFullSizeAtOnce)
{
    VKSprite* arrow = sprite(Vec2(0, 0));
    ZRP008GameEffect::arrowTouchBeginEffect(arrow);
    m_engine.stepSeconds(0.2f);
    EXPECT_NEAR(arrow->getScaleX(), 0.9f, 0.01f);
    // No step follows the release, so the scale must jump from 0.9 back to 1 instead of being
    // animated.
    ZRP008GameEffect::arrowTouchEndEffect(arrow);
    EXPECT_FLOAT_EQ(arrow->getScaleX(), 1.0f);
}

TEST_F(ZRP008GameEffectTest, OtherCarsDriveAwayAndTheEndComesAfterOneSecond)
{
    ZRP008CarIterator cars;
    for (int id = 1; id <= 3; ++id)
    {
        VKLayer* place = VKLayer::create();
        place->setPosition(Vec2(600.0f * id, 100.0f));
        m_scene->addChild(place);
        ZRCarDeco* car = ZRCarDeco::create(id);
        place->addChild(car);
        // The id record goes on the car's body sprite, not on the ZRCarDeco node.
        car->getCar()->setUserRef(ZRP008ObjectCfg::CarInfo::create(id));
        cars.push_back(car);
    }
    // A counter instead of a flag, because two cars drive off and the end must still be reported
    // once.
    int ended = 0;
    ZRP008GameEffect::noDecoCarMoveOutScene(2, &cars, [&]() { ++ended; });
    m_engine.stepSeconds(0.9f);
    EXPECT_EQ(ended, 0);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(ended, 1);
    // It is the parent layer that moves. Car 1 goes left from 600 to -400, car 3 goes right from
    // 1800 to 2800, and the chosen car 2 stays at 1200.
    EXPECT_NEAR(cars.getCarByID(1)->getParent()->getPositionX(), 600.0f - 1000.0f, 0.01f);
    EXPECT_NEAR(cars.getCarByID(2)->getParent()->getPositionX(), 1200.0f, 0.01f);
    EXPECT_NEAR(cars.getCarByID(3)->getParent()->getPositionX(), 1800.0f + 1000.0f, 0.01f);
}

} // namespace
