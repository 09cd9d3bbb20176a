/*
 * Checks the easing curves first as plain functions and then as wrappers around running actions.
 * The function tests pin curve values, default parameters and the mapping from layout numbers to
 * curves. The fixture tests advance eased moves in quarter-second ticks, where the first tick only
 * starts the action at progress 0, so three ticks reach the middle of a one-second action and five
 * its end. They also cover progress beyond 1, reversal and cloning.
 */
#include "platform/actions/ActionEase.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "tests/platform/actions/ActionFixture.h"

namespace engine
{
namespace
{

using ActionEaseTest = test::ActionFixture;

// Compares each curve with a value worked out from its formula. SineIn at 0.5 is 1 - cos(45°) =
// 0.2929, and QuadInOut at 0.25 is 2 * 0.25 * 0.25 = 0.125. The Back and Elastic rows leave the
// range 0 to 1, which is intended.
TEST(ActionEase, CurveValues)
{
    struct Case
    {
        TweenType type;
        float t;
        float expected;
    };
    const Case cases[] = {
        {TweenType::Linear, 0.5f, 0.5f},
        {TweenType::SineIn, 0.5f, 0.2928932f},
        {TweenType::SineOut, 0.5f, 0.7071068f},
        {TweenType::SineInOut, 0.5f, 0.5f},
        {TweenType::SineInOut, 0.25f, 0.1464466f},
        {TweenType::QuadIn, 0.5f, 0.25f},
        {TweenType::QuadOut, 0.5f, 0.75f},
        {TweenType::QuadInOut, 0.25f, 0.125f},
        {TweenType::QuadInOut, 0.75f, 0.875f},
        {TweenType::CubicIn, 0.5f, 0.125f},
        {TweenType::CubicOut, 0.5f, 0.875f},
        {TweenType::CubicInOut, 0.25f, 0.0625f},
        {TweenType::QuartIn, 0.5f, 0.0625f},
        {TweenType::QuartOut, 0.5f, 0.9375f},
        {TweenType::QuartInOut, 0.5f, 0.5f},
        {TweenType::QuintIn, 0.5f, 0.03125f},
        {TweenType::QuintOut, 0.5f, 0.96875f},
        {TweenType::QuintInOut, 0.25f, 0.015625f},
        {TweenType::ExpoIn, 0.5f, 0.03125f},
        {TweenType::ExpoOut, 0.5f, 0.96875f},
        {TweenType::ExpoInOut, 0.25f, 0.015625f},
        {TweenType::ExpoInOut, 0.5f, 0.5f},
        {TweenType::CircIn, 0.5f, 0.1339746f},
        {TweenType::CircOut, 0.5f, 0.8660254f},
        {TweenType::CircInOut, 0.5f, 0.5f},
        {TweenType::ElasticIn, 0.5f, -0.015625f},
        {TweenType::ElasticOut, 0.5f, 1.015625f},
        {TweenType::ElasticInOut, 0.5f, 0.5f},
        {TweenType::BackIn, 0.5f, -0.0876975f},
        {TweenType::BackOut, 0.5f, 1.0876975f},
        {TweenType::BackInOut, 0.5f, 0.5f},
        {TweenType::BackInOut, 0.25f, -0.0996818f},
        {TweenType::BounceIn, 0.5f, 0.234375f},
        {TweenType::BounceOut, 0.5f, 0.765625f},
        {TweenType::BounceInOut, 0.5f, 0.5f},
        {TweenType::RateIn, 0.5f, 0.25f},
        {TweenType::RateOut, 0.5f, 0.7071068f},
        {TweenType::RateInOut, 0.25f, 0.125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The rate curves take rate 2 here; the others ignore the parameter or use their default.
        const bool isRate = c.type == TweenType::RateIn || c.type == TweenType::RateOut || c.type == TweenType::RateInOut;
        const float parameter = isRate ? 2.0f : defaultTweenParameter(c.type);
        EXPECT_NEAR(tweenTo(c.type, c.t, parameter), c.expected, 1e-5f);
        // The ends must be exact, not merely near. A raw exponential curve would give about 0.001
        // at 0, and an action eased by it would not start and finish on its true states.
        EXPECT_EQ(tweenTo(c.type, 0.0f, parameter), 0.0f);
        EXPECT_EQ(tweenTo(c.type, 1.0f, parameter), 1.0f);
    }
}

TEST(ActionEase, RateOneIsLinearAndElasticDefaultsToPeriodPointThree)
{
    for (float t : {0.1f, 0.3f, 0.7f})
    {
        // A rate of 1 raises the progress to the power 1, so the three rate curves give it back
        // unchanged.
        EXPECT_FLOAT_EQ(tweenTo(TweenType::RateIn, t, 1.0f), t);
        EXPECT_FLOAT_EQ(tweenTo(TweenType::RateOut, t, 1.0f), t);
        EXPECT_FLOAT_EQ(tweenTo(TweenType::RateInOut, t, 1.0f), t);
        EXPECT_FLOAT_EQ(tweenTo(TweenType::ElasticOut, t), tweenTo(TweenType::ElasticOut, t, 0.3f));
    }
    // Another period must change the result, or the equality above would also hold for a curve
    // that ignores its parameter.
    EXPECT_NE(tweenTo(TweenType::ElasticOut, 0.3f, 0.45f), tweenTo(TweenType::ElasticOut, 0.3f));
}

TEST(ActionEase, LayoutNumbers)
{
    struct Case
    {
        int number;
        TweenType type;
    };
    // The numbers fit blocks of three, In, Out and InOut, after Linear at 0: QuadInOut is 6,
    // ElasticIn 22 and ElasticOut 23. Negative numbers and those above 30 fall back to Linear.
    const Case cases[] = {
        {0, TweenType::Linear},      {1, TweenType::SineIn},      {6, TweenType::QuadInOut},
        {14, TweenType::QuintOut},   {21, TweenType::CircInOut},  {22, TweenType::ElasticIn},
        {23, TweenType::ElasticOut}, {26, TweenType::BackOut},    {30, TweenType::BounceInOut},
        {31, TweenType::Linear},     {-1, TweenType::Linear},     {10000, TweenType::Linear},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(tweenTypeFromNumber(c.number), c.type);
    }
}

TEST_F(ActionEaseTest, EasedActionRunsAlongTheCurveAndEndsOnTheEndState)
{
    EaseIn* ease = EaseIn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), 2.0f);
    EXPECT_FLOAT_EQ(ease->getDuration(), 1.0f);
    m_node->runAction(ease);
    // Three ticks give progress 0, 0.25 and 0.5. Squared by rate 2, the last is 0.25, so the node
    // stands at 25 of 100 points.
    tick(3);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 25.0f);
    tick(2);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 100.0f);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);

}

// Layout keyframes run a spawn of move, turn, scale and fade under one easing; a sequence's calls fire once.
TEST_F(ActionEaseTest, OvershootReachesThePartsOfCompounds)
{
    struct Case
    {
        const char* label;
        ActionInterval* (*make)(ActionEaseTest& t);
    };
    const Case cases[] = {
        {"spawn",
         [](ActionEaseTest& t) -> ActionInterval* {
             return Spawn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), CallFunc::create(t.recorder("call")),
                                  nullptr);
         }},
        {"sequence",
         [](ActionEaseTest& t) -> ActionInterval* {
             return Sequence::create(CallFunc::create(t.recorder("call")), MoveBy::create(1.0f, Vec2(100.0f, 0.0f)),
                                     nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Trace and frame counter restart for each case, so the expected "call@1" holds for both.
        m_trace.clear();
        m_frame = 0;
        Node* node = makeNode();
        node->runAction(EaseBackOut::create(c.make(*this)));
        tick(3);
        // EaseBackOut at 0.5 gives 1.0876975, and the compound must pass that on to its move
        // unclamped. The node stands at 108.77 before it settles on 100.
        EXPECT_NEAR(node->getPositionX(), 108.76975f, 1e-3f);
        tick(2);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
        EXPECT_EQ(m_trace, std::vector<std::string>{"call@1"});
    }

    // Calls at the end of a sequence fire once, at the first overshoot.
    m_trace.clear();
    m_frame = 0;
    Node* node = makeNode();
    // The curve is about 0.82 on frame 2 and 1.088 on frame 3, so the sequence first passes its
    // end on frame 3. The frames after that must not fire the call again.
    node->runAction(EaseBackOut::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)), CallFunc::create(recorder("end")), nullptr)));
    tick(5);
    EXPECT_EQ(m_trace, std::vector<std::string>{"end@3"});
}

TEST_F(ActionEaseTest, ReverseMirrorsTheCurveAndCloneKeepsIt)
{
    EaseSineIn* ease = EaseSineIn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    ActionEase* reversed = ease->reverse();
    ASSERT_NE(reversed, nullptr);
    // Run backwards, a curve that starts slowly must end slowly, so In becomes Out. An InOut curve
    // is symmetric and stays as it is.
    EXPECT_EQ(reversed->getTweenType(), TweenType::SineOut);
    // A period other than the default shows that the clone copies the parameter and does not fall
    // back to 0.3.
    EXPECT_EQ(EaseElasticIn::create(MoveBy::create(1.0f, Vec2()), 0.45f)->clone()->getParameter(), 0.45f);
    EXPECT_EQ(EaseBounceInOut::create(MoveBy::create(1.0f, Vec2()))->reverse()->getTweenType(),
              TweenType::BounceInOut);
    m_node->runAction(reversed);
    tick(3);
    // The reversed move goes to -100, and SineOut at the middle is 0.7071, which gives -70.71.
    EXPECT_NEAR(m_node->getPositionX(), -70.71068f, 1e-3f);
    // Without an inner action there is nothing to ease, so creation answers null.
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
}

} // namespace
} // namespace engine
