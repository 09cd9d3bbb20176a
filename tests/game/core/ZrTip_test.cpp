/*
 * Drives the tutorial hints, which are a sliding hand, a wiggling arrow and a tapping finger, by
 * stepping the test engine's clock and reading the node's state. Each hint starts with one call
 * that puts timed actions on the node and stops with a matching end call, so the checks depend on
 * how much time has been stepped. The hand and arrow tests share one sprite from the fixture. The
 * last test covers the helper that attaches touch callbacks to a node.
 */
#include "game/core/ZrTip.h"

#include "HelpersTestSupport.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/ZrNodeTouchStandard.h"

#include <string>

namespace
{

class ZrTipTest : public HelpersFixture
{
protected:
    ZrTipTest()
    {
        m_hand = VKSprite::create("render/white.png", true);
        m_scene->addChild(m_hand);
    }
    VKSprite* m_hand = nullptr;
};

TEST_F(ZrTipTest, HandSlidesOnceAndEndsHidden)
{
    ZrTip::handInstruction(nullptr, m_hand, engine::Vec2(0, 0), engine::Vec2(100, 0), false, 0.5f, 0.0f);
    m_engine.stepSeconds(0.7f);
    EXPECT_TRUE(m_hand->isVisible());
    EXPECT_GT(m_hand->getPositionX(), 0.0f);
    m_engine.stepSeconds(2.0f);
    EXPECT_FALSE(m_hand->isVisible());
    EXPECT_EQ(m_hand->getPosition(), engine::Vec2(100, 0));
    // A pass that does not repeat must clean up after itself and leave no action on the hand.
    EXPECT_EQ(m_hand->getNumberOfRunningActions(), 0);
}

TEST_F(ZrTipTest, RepeatAfterADelayAndEndMidSlide)
{
    ZrTip::handInstruction(nullptr, m_hand, engine::Vec2(0, 0), engine::Vec2(100, 0), true, 0.5f, 1.0f);
    m_engine.stepSeconds(0.9f);
    EXPECT_EQ(m_hand->getPosition(), engine::Vec2::ZERO) << "still waiting";
    // With the 0.9 s above this makes 4.0 s in all, past the 1.0 s delay and the first pass, at a
    // moment when the hand shows again.
    m_engine.stepSeconds(0.2f + 1.9f + 0.5f + 0.5f);
    EXPECT_TRUE(m_hand->isVisible()) << "the second pass runs";
    ZrTip::handEnd(m_hand);
    EXPECT_FALSE(m_hand->isVisible());
    // Hiding alone would not be enough: a slide still running could show the hand again, so time
    // is stepped well past the end call.
    m_engine.stepSeconds(3.0f);
    EXPECT_FALSE(m_hand->isVisible());
    ZrTip::handEnd(nullptr);
}

TEST_F(ZrTipTest, RandPosRunsItsActionEachPass)
{
    int passes = 0;
    // The callback counts through a reference to a local, so the engine must not be stepped after
    // this test body returns.
    ZrTip::handInstructionRandPos(nullptr, m_hand, engine::Vec2(0, 0), engine::Vec2(50, 0), true, 0.0f, 0.5f,
        [&passes] { ++passes; });
    m_engine.stepSeconds(1.9f * 2 + 0.1f);
    EXPECT_EQ(passes, 2);
}

TEST_F(ZrTipTest, ArrowWigglesAlongXForKindOneElseY)
{
    struct Case
    {
        int direction;
        engine::Vec2 expected;
    };
    const Case cases[] = {{1, engine::Vec2(110, 100)}, {2, engine::Vec2(100, 110)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        m_hand->setPosition(100, 100);
        // Saved after the position is set, so the saved point is (100, 100) and not where the
        // previous case left the sprite.
        m_hand->saveCurrentPosition();
        ZrTip::arrowSpriteBegin(nullptr, m_hand, c.direction, false, 0.0f, 0.0f);
        m_engine.stepSeconds(0.2f + 0.5f);
        // Time advances in frames and may miss the exact peak of the 10-point swing, hence the
        // tolerance.
        EXPECT_NEAR(m_hand->getPositionX(), c.expected.x, 0.5f);
        EXPECT_NEAR(m_hand->getPositionY(), c.expected.y, 0.5f);
        ZrTip::arrowSpriteEnd(m_hand);
        m_engine.stepSeconds(0.3f);
        EXPECT_EQ(m_hand->getOpacity(), 0);
    }
}

TEST_F(ZrTipTest, FingerTapsUntilEnded)
{
    VKSkeletonAnimation* finger = VKSkeletonAnimation::createWithFile(
        (std::string(VELLI_TEST_DATA) + "/game/core/data/skeleton/finger/finger").c_str());
    ASSERT_NE(finger, nullptr);
    m_scene->addChild(finger);
    ZrTip::fingerAmnTouchClick(nullptr, finger, engine::Vec2(20, 30), 0.5f);
    EXPECT_EQ(finger->getPlayingAnimationName(0), "aniClick");
    // The tap animation is already playing while the finger is still transparent; the fade-in
    // needs stepped time to reach 255.
    EXPECT_EQ(finger->getOpacity(), 0);
    m_engine.stepSeconds(0.8f);
    EXPECT_EQ(finger->getOpacity(), 255);
    ZrTip::fingerAmnTouchEnd(finger);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(finger->getOpacity(), 0);
}

TEST_F(ZrTipTest, TouchStandardWiresTheCallbacks)
{
    ZrNodeTouchStandard::setTouchEvent(m_hand, [](engine::Node*, VKTouchEvent*) { return true; },
        [](engine::Node*, VKTouchEvent*) { return true; }, [](engine::Node*, VKTouchEvent*) {});
    EXPECT_TRUE(m_hand->isMoveAble());
    EXPECT_FALSE(m_hand->getClickEffect());
    // Null callbacks must be accepted, here on a fresh node outside the scene.
    ZrNodeTouchStandard::setTouchEvent(engine::Node::create(), nullptr, nullptr, nullptr);
}

} // namespace
