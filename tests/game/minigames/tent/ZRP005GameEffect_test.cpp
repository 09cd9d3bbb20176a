/*
 * Runs the tent game's animation recipes on plain sprites in a bare scene and checks their timing,
 * end states and callbacks. The fixture puts each sprite under a layer of a running scene, so its
 * actions advance when the engine steps a frame. The tests start a recipe, check what it sets at
 * once, then step to chosen moments and look again. Times are counted in frames of a sixtieth of a
 * second, with a small tolerance for the starting frame.
 */
#include "game/minigames/tent/ZRP005GameEffect.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class ZRP005GameEffectTest : public ::testing::Test
{
protected:
    ZRP005GameEffectTest()
    {
        engine::Scene* scene = engine::Scene::create();
        m_holder = VKLayer::create();
        scene->addChild(m_holder);
        m_engine.runScene(scene);
    }
    // The properties are saved last, once size and parent are set, so the recorded state is that
    // of the finished sprite.
    VKSprite* sprite()
    {
        VKSprite* made = VKSprite::create();
        made->setContentSize(engine::Size(40.0f, 40.0f));
        m_holder->addChild(made);
        made->saveCurrentProperties();
        return made;
    }
    // Frames until the node has no action left; -1 after 10 s.
    int framesUntilIdle(engine::Node* node)
    {
        for (int frame = 0; frame < 600; ++frame)
        {
            if (node->getNumberOfRunningActions() == 0)
                return frame;
            m_engine.step();
        }
        return -1;
    }

    engine::TestEngine m_engine;
    VKLayer* m_holder = nullptr;
};

TEST_F(ZRP005GameEffectTest, RecipesWithoutCallbacksRunTheirWholeTime)
{
    VKSprite* curtain = sprite();
    ZRP005GameEffect::sceenFadeInShowIn(curtain, 0.2f, 0.5f, nullptr, nullptr);
    EXPECT_TRUE(curtain->isVisible());
    EXPECT_EQ(curtain->getOpacity(), 255);
    // 0.2 + 0.5 + 0.5 s, give or take the frame that starts it.
    EXPECT_NEAR(framesUntilIdle(curtain), 72, 2);
    EXPECT_EQ(curtain->getOpacity(), 0);

    VKSprite* soil = sprite();
    ZRP005GameEffect::elementFadeInShowIn(soil, 0.0f, nullptr, nullptr);
    // The scale drops to 0 during the call itself, before any frame, so the element cannot flash
    // at full size. It then grows to 1 in about 12 frames, which is 0.2 s.
    EXPECT_FLOAT_EQ(soil->getScale(), 0.0f);
    EXPECT_NEAR(framesUntilIdle(soil), 12, 2);
    EXPECT_FLOAT_EQ(soil->getScale(), 1.0f);
}

TEST_F(ZRP005GameEffectTest, StrikeTurnsByTheMirrorThenBack)
{
    for (const bool mirrored : {false, true})
    {
        SCOPED_TRACE(mirrored);
        VKSprite* copy = sprite();
        // The odd starting angle shows that the strike resets the rotation to 0 when it is called,
        // whatever an earlier swing left behind.
        copy->setRotation(33.0f);
        int middleFrame = -1;
        int endFrame = -1;
        float middleRotation = 0.0f;
        int frame = 0;
        // The first callback is the end of the strike and the second its middle. Both read the
        // loop's frame counter by reference, so they record the frame being stepped when they
        // fire.
        ZRP005GameEffect::hammerCloneBeatAmn(copy, mirrored, [&] { endFrame = frame; },
            [&] {
                middleFrame = frame;
                middleRotation = copy->getRotation();
            });
        EXPECT_FLOAT_EQ(copy->getRotation(), 0.0f);
        for (; frame < 90 && endFrame < 0; ++frame)
            m_engine.step();
        // The copy is turned 15 degrees at the middle, with the sign flipped by the mirror. That
        // comes after about 16 frames, and the end about 37 later. An end that never fires stays
        // at -1 and fails the difference check.
        EXPECT_NEAR(middleRotation, mirrored ? -15.0f : 15.0f, 1e-3f);
        EXPECT_NEAR(middleFrame, 16, 1);
        EXPECT_NEAR(endFrame - middleFrame, 37, 1);
        EXPECT_NEAR(copy->getRotation(), 0.0f, 1e-3f);
    }
}

TEST_F(ZRP005GameEffectTest, HammerLeavesForTheStartItCameFrom)
{
    VKSprite* hammer = sprite();
    VKSprite* copy = sprite();
    // The hammer carries its copy as user object, and that is how the recipe reaches the copy to
    // mirror it too.
    hammer->setUserObject(copy);
    bool hasArrived = false;
    ZRP005GameEffect::hammerMoveInScene(hammer, true, engine::Vec2(-500.0f, 300.0f), engine::Vec2(200.0f, 300.0f),
        [&] { hasArrived = true; });
    EXPECT_FLOAT_EQ(hammer->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(copy->getScaleX(), -1.0f);
    // The start is stored as the hammer's saved position. The way out gets no target of its own
    // and must end there, at x -500.
    EXPECT_EQ(hammer->getSavedPosition(), engine::Vec2(-500.0f, 300.0f));
    m_engine.stepSeconds(1.05f);
    EXPECT_TRUE(hasArrived);
    EXPECT_NEAR(hammer->getPositionX(), 200.0f, 1e-2f);
    bool hasLeft = false;
    ZRP005GameEffect::hammerMoveOutScene(hammer, [&] { hasLeft = true; });
    m_engine.stepSeconds(0.25f);
    EXPECT_TRUE(hasLeft);
    EXPECT_NEAR(hammer->getPositionX(), -500.0f, 1e-2f);
    // The link to the copy is dropped before the nodes are torn down.
    hammer->setUserObject(nullptr);
}

TEST_F(ZRP005GameEffectTest, BlinkCalledAgainWithinItsWaitStartsOnce)
{
    VKSprite* hint = sprite();
    ZRP005GameEffect::flagFadeOutInTip(hint, 1.0f, 5.0f);
    // The first call would start its blink at 1.0 s. The second, made at 0.5 s, moves the start to
    // 1.5 s, so the check at 1.2 s falls between the two and the one at 1.8 s after both.
    m_engine.stepSeconds(0.5f);
    ZRP005GameEffect::flagFadeOutInTip(hint, 1.0f, 5.0f);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 1);
    // The first start would have come by now: only the second's wait runs, the hint still dark.
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 1);
    EXPECT_EQ(hint->getOpacity(), 0);
    // Then the blink alone, lighting up after its first fade.
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 1);
    EXPECT_GT(hint->getOpacity(), 0);
}

TEST_F(ZRP005GameEffectTest, UnrollingFadesRollAndShadowWhileTheTentWaits)
{
    VKSprite* roll = sprite();
    VKSprite* tent = sprite();
    VKSprite* shadow = sprite();
    // A shadow that starts at 200 shows that the fade begins from the current opacity. Half of the
    // 0.5 s fade should leave about 100, and the bounds of 60 and 140 allow for frame rounding.
    shadow->setOpacity(200);
    int thenCalls = 0;
    ZRP005GameEffect::extentTentAmn(roll, tent, shadow, 0.5f, nullptr, [&] { ++thenCalls; });
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->getOpacity(), 200);
    EXPECT_EQ(tent->getOpacity(), 0);
    m_engine.stepSeconds(0.25f);
    EXPECT_GT(shadow->getOpacity(), 60);
    EXPECT_LT(shadow->getOpacity(), 140);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_EQ(roll->getOpacity(), 0);
    EXPECT_EQ(tent->getOpacity(), 0);
    // At 1.25 s the tent is fully shown but the callback has not come. By 1.75 s it has fired
    // exactly once.
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(tent->getOpacity(), 255);
    EXPECT_EQ(thenCalls, 0);
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(thenCalls, 1);
}

} // namespace
