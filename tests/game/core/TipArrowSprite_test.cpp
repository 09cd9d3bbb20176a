/*
 * Checks how TipArrowSprite plays, repeats, delays and stops its tip animations, by stepping the
 * test engine's clock and then reading visibility, position and the playing flag. The fixture puts
 * one hidden arrow at (100, 100) in the scene, and stopTipAni has to bring it back there. The
 * stepped times fall just before or just after the edges of a cycle or a delay.
 */
#include "game/core/TipArrowSprite.h"

#include "HelpersTestSupport.h"

namespace
{

class TipArrowSpriteTest : public HelpersFixture
{
protected:
    TipArrowSpriteTest()
    {
        m_arrow = TipArrowSprite::create("render/white.png", engine::Vec2(100.0f, 100.0f), 0.0f, 1.0f);
        m_scene->addChild(m_arrow);
    }
    TipArrowSprite* m_arrow = nullptr;
};

TEST_F(TipArrowSpriteTest, CreatedHiddenAtRest)
{
    ASSERT_NE(m_arrow, nullptr);
    EXPECT_FALSE(m_arrow->isVisible());
    EXPECT_EQ(m_arrow->getOpacity(), 0);
    EXPECT_EQ(m_arrow->getSavedPosition(), engine::Vec2(100.0f, 100.0f));
    EXPECT_EQ(TipArrowSprite::create("render/missing.png", engine::Vec2::ZERO, 0.0f, 1.0f), nullptr);
}

TEST_F(TipArrowSpriteTest, OnlyTypeOneCallsTheEndCallback)
{
    for (int type = 0; type <= 5; ++type)
    {
        SCOPED_TRACE(type);
        int ends = 0;
        // One arrow goes through types 0 to 5 in turn, so stopTipAni must leave nothing behind
        // that would disturb the next type.
        m_arrow->playTipAni(type, true, 0.0f, 0.5f, [&ends] { ++ends; });
        EXPECT_TRUE(m_arrow->isPlayTipAni());
        m_engine.stepSeconds(12.0f);
        if (type == 1)
            EXPECT_GE(ends, 2) << "once per cycle";
        else
            EXPECT_EQ(ends, 0);
        m_arrow->stopTipAni();
        EXPECT_FALSE(m_arrow->isPlayTipAni());
        EXPECT_EQ(m_arrow->getPosition(), engine::Vec2(100.0f, 100.0f));
        EXPECT_FALSE(m_arrow->isVisible());
    }
    m_arrow->playTipAni(6, true, 0.0f, 0.0f, nullptr);
    EXPECT_FALSE(m_arrow->isPlayTipAni()) << "an unknown type builds nothing";
}

TEST_F(TipArrowSpriteTest, RepeatStartsAtOnceAndPausesThreeSeconds)
{
    // Type 1 cycle: 0.15 + 3 x 0.4 + 0.15 = 1.5 s, then 3 s at rest.
    m_arrow->playTipAniRapeat(1, 0.0f);
    m_engine.step(2);
    EXPECT_TRUE(m_arrow->isVisible());
    // About 1.6 s is past the 1.5 s of motion. Adding 2.8 s gives 4.4 s, still inside the rest
    // that ends at 4.5 s, and 0.3 s more gives 4.7 s, in the second cycle.
    m_engine.stepSeconds(1.6f);
    EXPECT_FALSE(m_arrow->isVisible());
    m_engine.stepSeconds(2.8f);
    EXPECT_FALSE(m_arrow->isVisible());
    m_engine.stepSeconds(0.3f);
    EXPECT_TRUE(m_arrow->isVisible());
}

TEST_F(TipArrowSpriteTest, StopDuringTheDelayShowsNothing)
{
    m_arrow->playTipAni(0, false, 1.0f, 0.0f, nullptr);
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(m_arrow->isPlayTipAni());
    EXPECT_FALSE(m_arrow->isVisible());
    // Stopped at 0.5 s of a 1 s delay; the 2 s that follow would expose a start still pending.
    m_arrow->stopTipAni();
    m_engine.stepSeconds(2.0f);
    EXPECT_FALSE(m_arrow->isVisible());
    EXPECT_FALSE(m_arrow->isPlayTipAni());

    m_arrow->setFirstTimeNotWait(true);
    m_arrow->playTipAni(0, false, 1.0f, 0.0f, nullptr);
    m_engine.step(2);
    EXPECT_TRUE(m_arrow->isVisible()) << "the delay is skipped";
}

TEST_F(TipArrowSpriteTest, ReplacesALayoutSprite)
{
    VKSprite* sprite = VKSprite::create("render/white.png", true);
    sprite->setPosition(30.0f, 40.0f);
    sprite->setRotation(15.0f);
    m_scene->addChild(sprite);
    TipArrowSprite* arrow = TipArrowSprite::create(sprite);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(arrow->getSavedPosition(), engine::Vec2(30.0f, 40.0f));
    EXPECT_EQ(arrow->getSavedRotation(), 15.0f);
    EXPECT_FALSE(arrow->isVisible());
}

} // namespace
