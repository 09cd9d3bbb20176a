/*
 * Takes a thought bubble through opening, idling and closing, and tells the phase from the
 * animation on track 0. The names are aniStart, aniIdle and aniEnd, with an F at the end for the
 * mirrored direction, and aniStart00 while closed. The fixture puts the bubble into the scene so
 * that engine steps move its animations on, and m_shown counts the calls of the show callback.
 */
#include "game/core/ThoughtBubble.h"

#include "HelpersTestSupport.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "platform/skeleton/AnimationState.h"

namespace
{

class ThoughtBubbleTest : public HelpersFixture
{
protected:
    ThoughtBubbleTest()
    {
        m_bubble = ThoughtBubble::create();
        m_scene->addChild(m_bubble);
        m_bubble->setShowCallback([this] { ++m_shown; });
    }
    std::string playing() const { return m_bubble->getSkeleton()->getAnimationName(0); }

    ThoughtBubble* m_bubble = nullptr;
    int m_shown = 0;
};

TEST_F(ThoughtBubbleTest, OpensOnceIdlesAndCloses)
{
    ASSERT_NE(m_bubble, nullptr);
    EXPECT_FALSE(m_bubble->isVisible());
    m_bubble->show();
    // Without this frame the animation time would be 0 whether or not the second show restarted
    // it.
    m_engine.step();
    m_bubble->show();
    EXPECT_TRUE(m_bubble->isVisible());
    EXPECT_EQ(playing(), "aniStart");
    EXPECT_GT(m_bubble->getSkeleton()->getCurrent(0)->getTime(), 0.0f) << "the second show did not restart it";
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(playing(), "aniIdle");
    EXPECT_EQ(m_shown, 1);

    m_bubble->hide();
    EXPECT_EQ(playing(), "aniEnd");
    // The icon goes at once, while the bubble itself stays until the closing animation has ended.
    EXPECT_FALSE(m_bubble->getIcon()->isVisible());
    m_engine.stepSeconds(0.5f);
    EXPECT_FALSE(m_bubble->isVisible());
    EXPECT_EQ(playing(), "aniStart00");
    m_bubble->hide();
    EXPECT_EQ(playing(), "aniStart00") << "hidden: nothing to close";
    EXPECT_EQ(m_shown, 1);
}

TEST_F(ThoughtBubbleTest, ShowWhileClosingRestartsTheOpening)
{
    m_bubble->showDirect();
    EXPECT_EQ(playing(), "aniIdle");
    m_bubble->hide();
    // After 0.1 s the closing is still under way; it needs up to 0.5 s to finish. The end of that
    // interrupted closing must not hide the bubble once it has opened again.
    m_engine.stepSeconds(0.1f);
    m_bubble->show();
    EXPECT_EQ(playing(), "aniStart");
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(playing(), "aniIdle");
    EXPECT_TRUE(m_bubble->isVisible());
}

TEST_F(ThoughtBubbleTest, DirectionChangeKeepsThePhaseAndItsTime)
{
    m_bubble->showDirect();
    m_engine.stepSeconds(0.3f);
    // Switching to another animation would normally begin at 0, so an equal time afterwards means
    // the position was carried over to the mirrored one.
    const float time = m_bubble->getSkeleton()->getCurrent(0)->getTime();
    m_bubble->changeBubbleDirection(ThoughtBubble::Mirrored);
    EXPECT_EQ(playing(), "aniIdleF");
    EXPECT_FLOAT_EQ(m_bubble->getSkeleton()->getCurrent(0)->getTime(), time);
    EXPECT_TRUE(m_bubble->getSkeleton()->getCurrent(0)->isLoop());

    m_bubble->hide();
    EXPECT_EQ(playing(), "aniEndF");
    m_engine.stepSeconds(0.5f);
    m_bubble->show();
    EXPECT_EQ(playing(), "aniStartF");
    m_engine.stepSeconds(0.6f);
    // showDirect skips the opening and does not call back, so the single call comes from the
    // mirrored opening.
    EXPECT_EQ(m_shown, 1) << "the mirrored opening calls back too";
}

TEST_F(ThoughtBubbleTest, DirectionChangeWhileClosedStaysClosed)
{
    EXPECT_EQ(playing(), "aniStart00");
    // The direction is only remembered here. It takes effect with the next show, which picks
    // aniStartF.
    m_bubble->changeBubbleDirection(ThoughtBubble::Mirrored);
    EXPECT_EQ(playing(), "aniStart00");
    m_engine.stepSeconds(1.0f);
    EXPECT_FALSE(m_bubble->isVisible());
    EXPECT_EQ(m_shown, 0);
    m_bubble->show();
    EXPECT_EQ(playing(), "aniStartF") << "show still opens";
}

TEST_F(ThoughtBubbleTest, LayerDirectionMirrorsTheInnerLayerAndTheIcon)
{
    // The layer direction turns the skeleton's parent by the sign of its x scale and flips the
    // icon, so the sign is checked and not the size.
    engine::Node* inner = m_bubble->getSkeleton()->getParent();
    m_bubble->changeLayerDirection(ThoughtBubble::Mirrored);
    EXPECT_LT(inner->getScaleX(), 0.0f);
    EXPECT_TRUE(m_bubble->getIcon()->isFlippedX());
    m_bubble->changeLayerDirection(ThoughtBubble::Normal);
    EXPECT_GT(inner->getScaleX(), 0.0f);
    EXPECT_FALSE(m_bubble->getIcon()->isFlippedX());
}

TEST_F(ThoughtBubbleTest, TapInsideTheClickBoxPrompts)
{
    int prompts = 0;
    m_bubble->setOnPromptTouchAble([&prompts](engine::Node*, VKTouchEvent*) { ++prompts; });
    m_bubble->setPosition(300.0f, 200.0f);
    m_bubble->showDirect();
    m_engine.step();
    // Both points are in the skeleton's own space and differ only in x, so the right edge of the
    // click box lies between 0 and 31.
    const engine::Vec2 inside = m_bubble->getSkeleton()->convertToWorldSpace(engine::Vec2(0.0f, 32.0f));
    const engine::Vec2 outside = m_bubble->getSkeleton()->convertToWorldSpace(engine::Vec2(31.0f, 32.0f));
    // The outside tap comes first on purpose: had it started the 500 ms wait, the inside tap right
    // after it would be swallowed.
    m_engine.tap(outside);
    EXPECT_EQ(prompts, 0);
    m_engine.tap(inside);
    EXPECT_EQ(prompts, 1) << "the outside tap used no debounce";
    m_engine.tap(inside);
    EXPECT_EQ(prompts, 1) << "within 500 ms";
    m_engine.stepSeconds(0.6f);
    m_engine.tap(inside);
    EXPECT_EQ(prompts, 2);
}

} // namespace
