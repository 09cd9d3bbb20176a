/*
 * Checks the actions that change a node over time: their values along the way, how several act
 * together, and their reverses and clones. Each test sets a node's start state, runs an action and
 * ticks in quarter seconds. The first tick starts the action at progress 0, so one second takes
 * five ticks and half a second three. Start values are read on that first tick, not at creation,
 * which is why the same action can give different paths from different nodes.
 */
#include "platform/actions/ActionInterval.h"

#include "platform/actions/BezierBy.h"
#include "platform/actions/Blink.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/TintTo.h"
#include "tests/platform/actions/ActionFixture.h"

#include <functional>

namespace engine
{
namespace
{

using ActionIntervalTest = test::ActionFixture;

// Every kind over one second in quarter frames: the values after each of the five steps (progress 0, 0.25,
// 0.5, 0.75, 1), and done after the fifth.
TEST_F(ActionIntervalTest, KindsStepThroughTheirValues)
{
    struct Case
    {
        const char* label;
        std::function<void(Node*)> setUp;
        std::function<ActionInterval*()> make;
        std::function<float(const Node*)> read;
        float values[5];
    };
    auto none = [](Node*) {};
    auto x = [](const Node* n) { return n->getPositionX(); };
    auto y = [](const Node* n) { return n->getPositionY(); };
    // Some rows need working out. Two jumps of 10 climbing 40 give 10 + 10 at a quarter, 0 + 20 at
    // the middle and 10 + 30 at three quarters. In a Bezier row the first point is the end and the
    // other two are the controls. A fade from 255 to 0 passes 191.25 and 127.5, which are cut to
    // 191 and 127.
    const Case cases[] = {
        {"MoveBy", none, [] { return MoveBy::create(1.0f, Vec2(100.0f, 0.0f)); }, x, {0, 25, 50, 75, 100}},
        {"MoveTo from its start", [](Node* n) { n->setPosition(Vec2(20.0f, 0.0f)); },
         [] { return MoveTo::create(1.0f, Vec2(100.0f, 40.0f)); }, x, {20, 40, 60, 80, 100}},
        {"JumpBy one jump of 20", none, [] { return JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 20.0f, 1); }, y,
         {0, 15, 20, 15, 0}},
        {"JumpBy two jumps climbing", none, [] { return JumpBy::create(1.0f, Vec2(0.0f, 40.0f), 10.0f, 2); }, y,
         {0, 20, 20, 40, 40}},
        {"JumpTo a negative height", none, [] { return JumpTo::create(1.0f, Vec2(0.0f, 0.0f), -20.0f, 1); }, y,
         {0, -15, -20, -15, 0}},
        {"BezierBy", none,
         [] {
             return BezierBy::create(1.0f, BezierConfig{Vec2(100.0f, 0.0f), Vec2(0.0f, 100.0f), Vec2(100.0f, 100.0f)});
         },
         y, {0, 56.25f, 75, 56.25f, 0}},
        {"BezierTo from its start", [](Node* n) { n->setPosition(Vec2(0.0f, 100.0f)); },
         [] {
             return BezierTo::create(1.0f, BezierConfig{Vec2(0.0f, 0.0f), Vec2(0.0f, 100.0f), Vec2(0.0f, 0.0f)});
         },
         y, {100, 84.375f, 50, 15.625f, 0}},
        {"ScaleTo", none, [] { return ScaleTo::create(1.0f, 3.0f); }, [](const Node* n) { return n->getScaleY(); },
         {1, 1.5f, 2, 2.5f, 3}},
        {"ScaleBy from 1.5", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(1.0f, 2.0f); },
         [](const Node* n) { return n->getScaleX(); }, {1.5f, 1.875f, 2.25f, 2.625f, 3}},
        {"RotateBy", [](Node* n) { n->setRotation(10.0f); }, [] { return RotateBy::create(1.0f, 90.0f); },
         [](const Node* n) { return n->getRotation(); }, {10, 32.5f, 55, 77.5f, 100}},
        {"RotateBy skews", none, [] { return RotateBy::create(1.0f, 0.0f, -40.0f); },
         [](const Node* n) { return n->getRotationSkewY(); }, {0, -10, -20, -30, -40}},
        {"FadeTo truncates", none, [] { return FadeTo::create(1.0f, 0); },
         [](const Node* n) { return static_cast<float>(n->getOpacity()); }, {255, 191, 127, 63, 0}},
        {"FadeIn", [](Node* n) { n->setOpacity(55); }, [] { return FadeIn::create(1.0f); },
         [](const Node* n) { return static_cast<float>(n->getOpacity()); }, {55, 105, 155, 205, 255}},
        {"TintTo", none, [] { return TintTo::create(1.0f, 0, 255, 55); },
         [](const Node* n) { return static_cast<float>(n->getColor().b); }, {255, 205, 155, 105, 55}},
        {"Blink: hidden, then shown, then as before", none, [] { return Blink::create(1.0f, 1); },
         [](const Node* n) { return n->isVisible() ? 1.0f : 0.0f; }, {0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = makeNode();
        c.setUp(node);
        node->runAction(c.make());
        for (int step = 0; step < 5; ++step)
        {
            // The action must still be there before each of the five ticks and gone after the
            // last, so one that ends early or lingers fails even with correct values.
            EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "step " << step;
            tick();
            EXPECT_FLOAT_EQ(c.read(node), c.values[step]) << "step " << step;
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    }
}

// Moves add the change since their own previous step to the current position.
TEST_F(ActionIntervalTest, MovesCompose)
{
    // The three actions start on the same node in the same frame. Each adds its own change, so
    // none overwrites another.
    m_node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    m_node->runAction(MoveTo::create(1.0f, Vec2(0.0f, 100.0f)));
    m_node->runAction(JumpBy::create(1.0f, Vec2(0.0f, 0.0f), 20.0f, 1));
    tick(3);
    // At the middle the first move has given x 50, the second y 50 and the jump its top of 20,
    // hence (50, 70).
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(m_node->getPositionY(), 70.0f);
    // A direct change during the move carries the rest of the path with it.
    m_node->setPositionX(m_node->getPositionX() + 1000.0f);
    // The remaining half adds 50 to the shifted x of 1050, giving 1100. In y the second move adds
    // its last 50 while the jump takes its 20 back, giving 100.
    tick(2);
    EXPECT_EQ(m_node->getPosition(), Vec2(1100.0f, 100.0f));
}

TEST_F(ActionIntervalTest, RotateToTurnsTheShortestWay)
{
    struct Case
    {
        const char* label;
        float start;
        float target;
        float first;
        float middle;
        float end;
    };
    // The start is first reduced modulo 360 with its sign kept, so 765 becomes 45. A difference
    // beyond half a turn then goes the other way: 0 to 270 turns -90, and 350 to 10 turns +20 and
    // ends at 370. Exactly 180 keeps its direction, while 181 becomes -179.
    const Case cases[] = {
        {"plain quarter turn", 0, 90, 0, 45, 90},
        {"three quarters the other way", 0, 270, 0, -45, -90},
        {"across 360 ends at 370", 350, 10, 350, 360, 370},
        {"negative start keeps its sign", -350, 0, -350, -355, -360},
        {"start reduced modulo 360", 765, 90, 45, 67.5f, 90},
        {"half turn forwards", 0, 180, 0, 90, 180},
        {"half turn backwards", 0, -180, 0, -90, -180},
        {"just past half turns back", 0, 181, 0, -89.5f, -179},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = makeNode();
        node->setRotation(c.start);
        node->runAction(RotateTo::create(1.0f, c.target));
        tick();
        EXPECT_FLOAT_EQ(node->getRotation(), c.first);
        tick(2);
        EXPECT_FLOAT_EQ(node->getRotation(), c.middle);
        tick(2);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end);
        // A plain rotation must turn both skew axes alike, so the second is checked as well.
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.end);
    }
}

TEST_F(ActionIntervalTest, RotateToSkewsTurnEachAxisItsOwnWay)
{
    m_node->setRotationSkewX(350.0f);
    m_node->setRotationSkewY(0.0f);
    // A duration of 0 finishes in one tick. Each axis picks its own shorter way: 350 to 10 goes
    // forwards to 370, while 0 to 270 goes backwards to -90.
    m_node->runAction(RotateTo::create(0.0f, 10.0f, 270.0f));
    tick();
    EXPECT_FLOAT_EQ(m_node->getRotationSkewX(), 370.0f);
    EXPECT_FLOAT_EQ(m_node->getRotationSkewY(), -90.0f);
}

TEST_F(ActionIntervalTest, FadesClampWhenEasingsOvershoot)
{
    m_node->setOpacity(250);
    FadeIn* fade = FadeIn::create(1.0f);
    m_node->runAction(fade);
    // One tick lets the fade take 250 as its start. The direct updates below depend on that value.
    tick();
    // This asks for 250 + 5 * 1.5 = 257.5, and the next update for 250 - 5 * 60 = -50. Opacity is
    // held between 0 and 255, so the results must stop at those limits and not wrap round.
    fade->update(1.5f);
    EXPECT_EQ(m_node->getOpacity(), 255);
    fade->update(-60.0f);
    EXPECT_EQ(m_node->getOpacity(), 0);
}

TEST_F(ActionIntervalTest, ReversesAndClones)
{
    struct Case
    {
        const char* label;
        std::function<ActionInterval*()> make;
        Vec2 endOfReverse;
    };
    // Each reverse must end at the negated offset, also for curved and jumping paths, while a
    // clone must end where the original would.
    const Case cases[] = {
        {"MoveBy", [] { return MoveBy::create(0.5f, Vec2(10.0f, -4.0f))->reverse(); }, Vec2(-10.0f, 4.0f)},
        {"JumpBy", [] { return JumpBy::create(0.5f, Vec2(10.0f, 0.0f), 5.0f, 2)->reverse(); }, Vec2(-10.0f, 0.0f)},
        {"BezierBy", [] { return BezierBy::create(0.5f, {Vec2(10, 0), Vec2(0, 5), Vec2(10, 5)})->reverse(); },
         Vec2(-10.0f, 0.0f)},
        {"MoveBy clone", [] { return MoveBy::create(0.5f, Vec2(3.0f, 3.0f))->clone(); }, Vec2(3.0f, 3.0f)},
        {"MoveTo clone", [] { return MoveTo::create(0.5f, Vec2(-3.0f, 3.0f))->clone(); }, Vec2(-3.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = makeNode();
        ActionInterval* action = c.make();
        ASSERT_NE(action, nullptr);
        EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
        node->runAction(action);
        // Half a second takes three ticks, at progress 0, 0.5 and 1.
        tick(3);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.endOfReverse.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), c.endOfReverse.y);
    }
    // A move to a fixed place does not know where it will start, so it has no reverse.
    EXPECT_EQ(MoveTo::create(1.0f, Vec2())->reverse(), nullptr);
    // Undoing a scale by 0 would need a division by zero, so the answer is null.
    EXPECT_EQ(ScaleBy::create(1.0f, 0.0f)->reverse(), nullptr);
    // The reverse of a scale by 4 is a scale by a quarter, which takes the node from 2 to 0.5.
    // With a duration of 0, one tick is enough.
    ScaleBy* shrink = ScaleBy::create(0.0f, 4.0f)->reverse();
    ASSERT_NE(shrink, nullptr);
    m_node->setScale(2.0f);
    m_node->runAction(shrink);
    tick();
    EXPECT_FLOAT_EQ(m_node->getScale(), 0.5f);
}

} // namespace
} // namespace engine
