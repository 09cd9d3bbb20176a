/*
 * Steps a hint node frame by frame and compares what it does with worked-out times: the idle timer
 * that calls a tip, the sliding, curved and tapping hands, and the dropping of goods. The fixture
 * puts one node in the scene and counts tip calls, and the tests advance the engine by hand. Hints
 * and timer are linked: a curved hint adds its own length to the idle threshold, while a tapping
 * hint puts it back to 3 s. A derived fixture adds displaced sprites and a call log for the drop
 * tests.
 */
#include "game/core/QdHintNode.h"

#include "HelpersTestSupport.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"

#include <string>
#include <vector>

namespace
{

constexpr const char* kHandFile = "game/p000_general/hand03.png";

std::string hintPath(const std::string& name)
{
    // The first operand has to be a std::string, since two string literals cannot be joined with
    // +.
    return std::string(VELLI_TEST_DATA) + "/game/core/data/bezier/" + name;
}

class QdHintNodeTest : public HelpersFixture
{
protected:
    QdHintNodeTest()
    {
        m_hint = QdHintNode::create();
        // framesToNextTip sees a tip only through this counter, so a test that sets its own
        // callback must count in it too.
        m_hint->setGamTip([this] { ++m_tips; });
        m_hint->initHand(kHandFile);
        m_scene->addChild(m_hint, 1000);
    }

    // Steps frames of dt until the tip has run once more; answers the frames stepped (0 when it never does).
    int framesToNextTip(float dt, int limit)
    {
        // Compared with the count at entry, so tips from earlier in the test do not end the wait.
        const int before = m_tips;
        for (int frame = 1; frame <= limit; ++frame)
        {
            // One frame at a time, so that the number returned is the exact frame of the tip.
            m_engine.step(1, dt);
            if (m_tips > before)
                return frame;
        }
        return 0;
    }

    // The fixture does not delete this pointer, and a test that takes the node out of the scene
    // must not use it afterwards.
    QdHintNode* m_hint = nullptr;
    int m_tips = 0;
};

} // namespace

TEST_F(QdHintNodeTest, MadeWithHiddenHandsAtTheirPlaces)
{
    VKSprite* hand = m_hint->getHand();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getAnchorPoint(), engine::Vec2(0.0f, 1.0f));
    EXPECT_EQ(hand->getLocalZOrder(), QdHintNode::kHandZOrder);
    VKSkeletonAnimation* clickHand = m_hint->getClickHand();
    ASSERT_NE(clickHand, nullptr);
    EXPECT_FALSE(clickHand->isVisible());
    EXPECT_EQ(clickHand->getParent(), m_hint);
}

TEST_F(QdHintNodeTest, IdleTimerCallsTheTipAtThreeSecondsAndAgain)
{
    m_hint->enabled("pick", false, "apple");
    EXPECT_TRUE(m_hint->equal("pick"));
    EXPECT_EQ(m_hint->getTipKey(), "apple");
    // Steps of 1/64 s add up to 3.0 exactly.
    EXPECT_EQ(framesToNextTip(1.0f / 64.0f, 400), 192);
    // The same 192 frames again show that the timer starts from zero after a tip and keeps running
    // without a new call to enabled.
    EXPECT_EQ(framesToNextTip(1.0f / 64.0f, 400), 192);
    // Frame times that are not exact in binary may add up to just under 3 s after 180 frames, so
    // one frame more is allowed.
    const int frames = framesToNextTip(engine::TestEngine::kFrameDt, 400);
    EXPECT_GE(frames, 180);
    EXPECT_LE(frames, 181);
}

TEST_F(QdHintNodeTest, TipsOffStopTheTimerButStartTipsStillFiresNextFrame)
{
    m_hint->enabled("pick", false, "");
    // 100 frames are well short of the 180 or so that a tip needs, so the timer is stopped
    // partway.
    m_engine.step(100);
    m_hint->disabled();
    EXPECT_EQ(framesToNextTip(engine::TestEngine::kFrameDt, 400), 0) << "no idle time while tips are off";
    m_hint->startTips();
    EXPECT_EQ(framesToNextTip(engine::TestEngine::kFrameDt, 1), 1);
    // startTips gives a single tip and does not switch the idle timer back on.
    EXPECT_EQ(framesToNextTip(engine::TestEngine::kFrameDt, 400), 0);
    // With true as the second argument the tip comes on the next frame instead of after the idle
    // time; the other tests pass false and wait.
    m_hint->enabled("pick", true, "");
    EXPECT_EQ(framesToNextTip(engine::TestEngine::kFrameDt, 1), 1);
}

// The callback takes away the very node that is calling it, so the node's update must survive its
// own removal. The two further frames show that no second tip follows.
TEST_F(QdHintNodeTest, TipMayRemoveTheHintNode)
{
    m_hint->setGamTip([this] {
        ++m_tips;
        m_hint->removeFromParentAndCleanup(true);
    });
    m_hint->startTips();
    m_engine.step(3);
    // Only the fixture's counter and the scene are read from here on, because m_hint may already
    // be freed.
    EXPECT_EQ(m_tips, 1);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(QdHintNodeTest, SlidingHintTagsWhileRepeatingOrWaiting)
{
    struct Case
    {
        const char* label;
        bool repeat;
        float delay;
        // isPlayingAction at 0.5 s and at 3.0 s.
        bool early;
        bool late;
    };
    // isPlayingAction answers for hints that repeat or still wait, not for a single slide in
    // motion. The first case is false at 0.5 s although the hand is then sliding. In the third,
    // 0.5 s falls within the 1 s delay, and by 3.0 s the slide is over.
    const Case cases[] = {
        {"once at once", false, 0.0f, false, false},
        {"repeating", true, 0.0f, true, true},
        {"once after a delay", false, 1.0f, true, false},
        {"repeating after a delay", true, 1.0f, true, true},
    };
    VKSprite* hand = m_hint->getHand();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_hint->playHandleTipsAni(engine::Vec2(10, 10), engine::Vec2(110, 10), c.repeat, c.delay);
        m_engine.stepSeconds(0.5f);
        EXPECT_EQ(m_hint->isPlayingAction(), c.early);
        m_engine.stepSeconds(2.5f);
        EXPECT_EQ(m_hint->isPlayingAction(), c.late);
        // The cases share one hand, so each must end with it hidden, back at zero and without
        // actions, or the next would start from leftovers.
        m_hint->stopHandleTips();
        EXPECT_FALSE(m_hint->isPlayingAction());
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getPosition(), engine::Vec2::ZERO);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0);
    }
}

TEST_F(QdHintNodeTest, SlidingHandFadesInSlidesAndHides)
{
    VKSprite* hand = m_hint->getHand();
    m_hint->playHandleTipsAni(engine::Vec2(10, 10), engine::Vec2(110, 10), false, 0.0f);
    // Actions take their first step, at time 0, on the next tick.
    m_engine.step();
    m_engine.stepSeconds(0.2f);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getOpacity(), 255);
    // The slide follows the fade of 0.2 s and takes 1 s, so 0.5 s into it the hand is halfway from
    // 10 to 110, at 60.
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(hand->getPositionX(), 60.0f, 1.0f);
    m_engine.stepSeconds(0.75f);
    EXPECT_FALSE(hand->isVisible());
    // A slide that runs out leaves the hand at its end point; stopHandleTips is what moves it back
    // to zero.
    EXPECT_EQ(hand->getPosition(), engine::Vec2(110, 10));
}

TEST_F(QdHintNodeTest, BackAndForthHandKeepsMovingUntilStopped)
{
    VKSprite* hand = m_hint->getHand();
    m_hint->playHandleTipsAniEx(engine::Vec2(0, 50), engine::Vec2(100, 50));
    EXPECT_TRUE(m_hint->isPlayingAction());
    m_engine.step(2);
    // 0.2 s of fading in and one leg of 1 s bring the hand to the far end. After that each further
    // second is one leg, back to 0 and out to 100 again.
    m_engine.stepSeconds(1.2f);
    EXPECT_NEAR(hand->getPositionX(), 100.0f, 2.0f);
    m_engine.stepSeconds(1.0f);
    EXPECT_NEAR(hand->getPositionX(), 0.0f, 2.0f);
    m_engine.stepSeconds(1.0f);
    EXPECT_NEAR(hand->getPositionX(), 100.0f, 2.0f);
    m_hint->stopHandleTips();
    // A move still running would carry the hand away from zero within this half second.
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(hand->getPosition(), engine::Vec2::ZERO);
}

TEST_F(QdHintNodeTest, BezierHintOfFourSecondsGivesTheNextTipSevenSecondsLater)
{
    // Three moves of 1.2 s between the fades of 0.2 s: 4 s.
    m_hint->setGamTip([this] {
        ++m_tips;
        m_hint->playHandleBezierAni(hintPath("hint.plist"), 0, 1.2f, true);
    });
    m_hint->enabled("path", false, "");
    const float dt = 1.0f / 64.0f;
    EXPECT_EQ(framesToNextTip(dt, 400), 192);
    // The 4 s of the hint are added to the usual 3 s of idle time, so that the next tip does not
    // cut into the path.
    EXPECT_NEAR(m_hint->getIdleThresholdSeconds(), 7.0f, 1e-4f);
    VKSprite* hand = m_hint->getHand();
    m_engine.step(1, dt);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), engine::Vec2(400, 300)) << "placed at the first point";
    // 4.1 s after the tip the path is done, back where it began.
    const int pathFrames = 263;
    // One frame less, because the frame that placed the hand at the first point is already
    // stepped.
    m_engine.step(pathFrames - 1, dt);
    EXPECT_NEAR(hand->getPositionX(), 400.0f, 0.5f);
    EXPECT_NEAR(hand->getPositionY(), 300.0f, 0.5f);
    EXPECT_EQ(hand->getOpacity(), 0) << "faded out at the end";
    // The frames already spent on the path count towards the 7 s, which are 448 frames. If no tip
    // came, the sum would stay at 263 and fail the lower bound.
    const int frames = pathFrames + framesToNextTip(dt, 1000);
    EXPECT_GE(frames, 448);
    EXPECT_LE(frames, 449);
}

TEST_F(QdHintNodeTest, BezierHintWithoutCurvesPlaysNothing)
{
    // A repeating slide keeps isPlayingAction true, so a failed curved hint that stopped it would
    // be noticed.
    m_hint->playHandleTipsAni(engine::Vec2(10, 10), engine::Vec2(110, 10), true, 0.0f);
    for (const char* name : {"points_only.plist", "missing.plist"})
    {
        SCOPED_TRACE(name);
        m_hint->playHandleBezierAni(hintPath(name), 0, 1.0f, false);
        EXPECT_TRUE(m_hint->isPlayingAction()) << "the running hint stays";
        EXPECT_FLOAT_EQ(m_hint->getIdleThresholdSeconds(), 3.0f);
    }
    // One line for each of the two files.
    EXPECT_EQ(m_engine.countLogLines("playHandleBezierAni"), 2);
}

TEST_F(QdHintNodeTest, ClickHandTapsFadesAndComesBack)
{
    m_hint->setGamTip([this] {
        ++m_tips;
        m_hint->playHandleBezierAni(hintPath("hint.plist"), 0, 1.2f, true);
    });
    m_hint->startTips();
    m_engine.step();
    // The curved hint must have raised the threshold first, or the return to 3 s below would prove
    // nothing.
    ASSERT_GT(m_hint->getIdleThresholdSeconds(), 3.0f);

    VKSkeletonAnimation* clickHand = m_hint->getClickHand();
    m_hint->playClickHandTipsAni(engine::Vec2(100, 100), "aniClick");
    EXPECT_FLOAT_EQ(m_hint->getIdleThresholdSeconds(), 3.0f);
    EXPECT_TRUE(clickHand->isVisible());
    // The hand is placed 40 to the right of and 40 below the point it is given.
    EXPECT_EQ(clickHand->getPosition(), engine::Vec2(140, 60));
    EXPECT_EQ(clickHand->getPlayingAnimationName(0), "aniClick");
    // It starts transparent and fades in, which is over by the check 0.3 s later.
    EXPECT_EQ(clickHand->getOpacity(), 0);
    m_engine.step();
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(clickHand->getOpacity(), 255);
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(clickHand->getOpacity(), 0) << "faded out after 2 s";
    m_engine.stepSeconds(2.3f);
    EXPECT_EQ(clickHand->getOpacity(), 255) << "back after 2 s more";
    EXPECT_EQ(clickHand->getPlayingAnimationName(0), "aniClick");

    m_hint->stopClickHandTipsAni();
    EXPECT_FALSE(clickHand->isVisible());
    EXPECT_EQ(clickHand->getNumberOfRunningActions(), 0);
    EXPECT_EQ(clickHand->getPlayingAnimationName(0), "");
}

TEST_F(QdHintNodeTest, MissingPicturesLeaveHintsThatDoNothing)
{
    // The fixture has already loaded a good picture, so this also shows that a failed initHand
    // leaves no old hand behind.
    m_hint->initHand("game/p000_general/none_such.png");
    EXPECT_EQ(m_hint->getHand(), nullptr);
    EXPECT_EQ(m_engine.countLogLines("initHand"), 1);
    m_hint->playHandleTipsAni(engine::Vec2(0, 0), engine::Vec2(10, 0), true, 1.0f);
    m_hint->playHandleTipsAniEx(engine::Vec2(0, 0), engine::Vec2(10, 0));
    // The file does have curves, yet without a hand the idle threshold stays at 3 s.
    m_hint->playHandleBezierAni(hintPath("hint.plist"), 0, 1.0f, true);
    m_hint->stopHandleTips();
    EXPECT_FALSE(m_hint->isPlayingAction());
    EXPECT_FLOAT_EQ(m_hint->getIdleThresholdSeconds(), 3.0f);
    m_engine.step(10);
}

namespace
{

class QdHintNodeDropTest : public QdHintNodeTest
{
protected:
    // A sprite placed above its saved place, turned away from its saved rotation.
    VKSprite* goods(const engine::Vec2& place)
    {
        VKSprite* sprite = VKSprite::create("render/white.png", true);
        sprite->setPosition(place);
        // The place must be saved before the sprite is moved up by 300, since the saved place is
        // where the drop is to end. The same order holds for the rotation, saved at 15 and then
        // turned to 90.
        sprite->saveCurrentPosition();
        sprite->setRotation(15.0f);
        sprite->saveCurrentRotation();
        sprite->setPosition(place + engine::Vec2(0, 300));
        sprite->setRotation(90.0f);
        sprite->setVisible(false);
        m_scene->addChild(sprite);
        return sprite;
    }

    std::vector<std::string> m_calls;
};

} // namespace

TEST_F(QdHintNodeDropTest, EmptyListEndsAfterAHundredthOfASecond)
{
    const float seconds = m_hint->dropGoods({}, [this] { m_calls.push_back("start"); }, {},
        [this] { m_calls.push_back("end"); }, 0.0f);
    EXPECT_FLOAT_EQ(seconds, 0.01f);
    // The start call is made inside dropGoods, before any frame is stepped.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"start"}));
    // One frame is longer than 0.01 s, so a single step reaches the end call.
    m_engine.step();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"start", "end"}));
}

TEST_F(QdHintNodeDropTest, GoodsLandBeforeTheEndCall)
{
    VKSprite* apple = goods(engine::Vec2(100, 100));
    VKSprite* pear = goods(engine::Vec2(200, 100));
    int landings = 0;
    bool landedAtEnd = false;
    const float seconds = m_hint->dropGoods({apple, pear}, {}, [&landings] { ++landings; },
        [&] { landedAtEnd = landings == 2 && apple->getPosition() == engine::Vec2(100, 100)
                  && pear->getPosition() == engine::Vec2(200, 100); },
        0.5f);
    // Delay, 0.1 to 0.4 s at random, the fall and the bounce, and the margin.
    EXPECT_GE(seconds, 0.5f + 0.1f + 0.5f + 0.01f - 1e-4f);
    EXPECT_LE(seconds, 0.5f + 0.4f + 0.5f + 0.01f + 1e-4f);
    EXPECT_FLOAT_EQ(apple->getRotation(), 15.0f) << "saved rotation at once";
    m_engine.step();
    // The goods are shown without waiting for the delay of 0.5 s.
    EXPECT_TRUE(apple->isVisible());
    // With the frame already stepped, this stops 0.02 s short of the returned time; the 0.04 s
    // below then pass it by 0.02 s.
    m_engine.stepSeconds(seconds - 0.02f - engine::TestEngine::kFrameDt);
    EXPECT_FALSE(landedAtEnd);
    m_engine.stepSeconds(0.04f);
    EXPECT_TRUE(landedAtEnd) << "the end call comes after every landing and bounce";
}

TEST_F(QdHintNodeDropTest, OverlappingDropsEachGetTheirEndCall)
{
    m_hint->dropGoods({goods(engine::Vec2(10, 10))}, {}, {}, [this] { m_calls.push_back("first"); }, 0.0f);
    // One frame in, the first drop is still falling, so the second must not replace its pending
    // end call.
    m_engine.step();
    m_hint->dropGoods({goods(engine::Vec2(20, 20))}, {}, {}, [this] { m_calls.push_back("second"); }, 0.0f);
    // Without a delay a drop takes at most 0.4 + 0.5 + 0.01 = 0.91 s, so 2 s cover both.
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(QdHintNodeDropTest, NodeThatIsNoSpriteEndsAtOnce)
{
    VKSprite* apple = goods(engine::Vec2(100, 100));
    engine::Node* plain = engine::Node::create();
    m_scene->addChild(plain);
    struct Case
    {
        const char* label;
        std::vector<engine::Node*> nodes;
    };
    const Case cases[] = {{"plain node", {apple, plain}}, {"null", {nullptr}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_calls.clear();
        // Emptied for each case, so that the count of 1 belongs to this call alone.
        m_engine.clearLog();
        const float seconds = m_hint->dropGoods(c.nodes, [this] { m_calls.push_back("start"); }, {},
            [this] { m_calls.push_back("end"); }, 0.0f);
        EXPECT_FLOAT_EQ(seconds, -1.0f);
        EXPECT_EQ(m_engine.countLogLines("dropGoods"), 1);
        m_engine.stepSeconds(2.0f);
        // A refused list makes neither the start nor the end call, so a caller has to look at the
        // -1 and not wait for the end.
        EXPECT_TRUE(m_calls.empty());
    }
    EXPECT_EQ(apple->getPosition(), engine::Vec2(100, 100)) << "the node before it still dropped";
}
