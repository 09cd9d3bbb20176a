/*
 * Runs two sprite effects, a thrown fire and a blinking hint, on one sprite in a running scene and
 * samples its height and opacity at chosen moments. The effects advance only as the tests step the
 * engine, so each sample depends on the sum of all steps before it.
 */
#include "game/minigames/bonfire/ZRP011GameEffect.h"

#include "framework/nodes/VKSprite.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

class ZRP011GameEffectTest : public ::testing::Test
{
protected:
    ZRP011GameEffectTest()
    {
        // The engine is a member, so it is already up when this body makes its nodes. The scene
        // has to run for the sprite's actions to advance.
        engine::Scene* scene = engine::Scene::create();
        m_sprite = VKSprite::create();
        scene->addChild(m_sprite);
        m_engine.runScene(scene);
    }

    engine::TestEngine m_engine;
    VKSprite* m_sprite = nullptr;
};

TEST_F(ZRP011GameEffectTest, ThrowFireLandsAfterEightTenths)
{
    bool landed = false;
    ZRP011GameEffect::throwFire(m_sprite, engine::Vec2(100.0f, 100.0f), [&landed] { landed = true; });
    // An action's first frame starts it.
    m_engine.step();
    m_engine.stepSeconds(0.3f);
    EXPECT_NEAR(m_sprite->getPositionY(), 200.0f, 1.0f);
    // This brings the flight to 0.75 s, just short of the landing at 0.8 s; the 0.07 s below carry
    // it past.
    m_engine.stepSeconds(0.45f);
    EXPECT_FALSE(landed);
    EXPECT_NEAR(m_sprite->getPositionY(), 40.0f, 1.0f);
    m_engine.stepSeconds(0.07f);
    EXPECT_TRUE(landed);
    EXPECT_EQ(m_sprite->getOpacity(), 0);
}

TEST_F(ZRP011GameEffectTest, HintShowBlinksByItsPause)
{
    ZRP011GameEffect::hintShow(m_sprite, 0.0f, 0.0f, true);
    m_engine.step(2);
    // The samples at 0.5, 1.0 and 1.5 s find it bright, dark and bright: one blink a second.
    m_engine.stepSeconds(0.5f);
    EXPECT_GT(m_sprite->getOpacity(), 240);
    m_engine.stepSeconds(0.5f);
    EXPECT_LT(m_sprite->getOpacity(), 15);
    m_engine.stepSeconds(0.5f);
    EXPECT_GT(m_sprite->getOpacity(), 240);

    // Pause 5: a quick blink, five slow ones (3 s), then 5 s dark before the next pass.
    ZRP011GameEffect::hintShow(m_sprite, 0.0f, 5.0f, true);
    m_engine.step(2);
    m_engine.stepSeconds(0.2f);
    EXPECT_GT(m_sprite->getOpacity(), 240);
    // The pass lasts 0.4 + 3 + 5 = 8.4 s. This stops at 8.2 s, still dark; 0.4 s more is 0.2 s
    // into the next quick blink, its brightest point.
    m_engine.stepSeconds(0.2f + 3.0f + 4.8f);
    EXPECT_EQ(m_sprite->getOpacity(), 0);
    m_engine.stepSeconds(0.4f);
    EXPECT_GT(m_sprite->getOpacity(), 200);
}

} // namespace
