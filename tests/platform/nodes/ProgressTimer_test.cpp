/*
 * Draws a progress timer around a plain white picture and probes pixels to see which part is
 * shown, then checks the actions that animate its percentage. The pixel tests configure a timer,
 * draw it through the RenderTest fixture and compare points chosen away from the cut, or directly
 * on both sides of it. The action test needs no pixels: it runs the actions on a staged timer,
 * steps the engine frame by frame and reads the percentage back.
 */
#include "platform/nodes/ProgressTimer.h"

#include "platform/nodes/ProgressFromTo.h"
#include "platform/nodes/ProgressTo.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Scene.h"

#include "tests/platform/render/RenderTestSupport.h"

namespace engine
{
namespace
{

using ProgressTimerTest = RenderTest;

TEST_F(ProgressTimerTest, RadialAndBarShowTheRightPart)
{
    // A white 32 x 32 picture doubled to fill the frame; probes at the centres of the four quadrants.
    enum Quadrant
    {
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight
    };
    // Pixel y grows upwards, so the upper quadrants have y = 48. The 64-pixel frame has its
    // quadrant centres at 16 and 48, far from the cuts of all the cases.
    const int probes[4][2] = {{16, 48}, {48, 48}, {16, 16}, {48, 16}};
    struct Case
    {
        const char* label;
        ProgressTimer::Type type;
        // For a bar the midpoint is the point it grows from: x = 0 fills from the left, x = 1 from
        // the right. The change rate selects the axis that grows, so (1, 0) shrinks the width and
        // keeps the full height.
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        bool shown[4];
    };
    // Radial progress starts at twelve o'clock and runs clockwise: 25 lights the top right
    // quadrant, and 50 adds the bottom right.
    const Case cases[] = {
        {"radial 25", ProgressTimer::Type::Radial, Vec2(0.5f, 0.5f), Vec2(1, 1), 25, {false, true, false, false}},
        {"radial 50", ProgressTimer::Type::Radial, Vec2(0.5f, 0.5f), Vec2(1, 1), 50, {false, true, false, true}},
        {"radial 100", ProgressTimer::Type::Radial, Vec2(0.5f, 0.5f), Vec2(1, 1), 100, {true, true, true, true}},
        {"radial 0", ProgressTimer::Type::Radial, Vec2(0.5f, 0.5f), Vec2(1, 1), 0, {false, false, false, false}},
        {"bar from the left 50", ProgressTimer::Type::Bar, Vec2(0, 0.5f), Vec2(1, 0), 50, {true, false, true, false}},
        {"bar from the right 50", ProgressTimer::Type::Bar, Vec2(1, 0), Vec2(1, 0), 50, {false, true, false, true}},
        {"bar from the bottom 50", ProgressTimer::Type::Bar, Vec2(0, 0), Vec2(0, 1), 50, {false, false, true, true}},
        {"clamped above 100", ProgressTimer::Type::Bar, Vec2(0, 0), Vec2(0, 1), 250, {true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ProgressTimer* timer = ProgressTimer::create(Sprite::create("render/white.png"));
        ASSERT_NE(timer, nullptr);
        timer->setType(c.type);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        // The value 250 has to be cut to 100 when it is stored, not merely drawn as a full bar.
        EXPECT_LE(timer->getPercentage(), 100.0f);
        timer->setPosition(32, 32);
        timer->setScale(2.0f);
        drawTree(timer);
        for (int q = TopLeft; q <= BottomRight; ++q)
        {
            SCOPED_TRACE(::testing::Message() << "quadrant " << q);
            const Color4B expected = c.shown[q] ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 255);
            EXPECT_TRUE(colorNear(pixelAt(probes[q][0], probes[q][1]), expected, 0));
        }
    }
}

TEST_F(ProgressTimerTest, BarAtAQuarterEndsAtAQuarter)
{
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("render/white.png"));
    timer->setType(ProgressTimer::Type::Bar);
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(25);
    // With the anchor at the lower left corner and a scale of 2 the picture covers 0 to 64. A
    // quarter of that is 16, so pixel 15 is the last white one and pixel 16 the first black one.
    timer->setAnchorPoint(Vec2::ZERO);
    timer->setScale(2.0f);
    drawTree(timer);
    EXPECT_TRUE(colorNear(pixelAt(15, 32), Color4B(255, 255, 255, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(16, 32), Color4B(0, 0, 0, 255), 0));
}

TEST_F(ProgressTimerTest, RadialAtAQuarterSweepsFromTwelveToThree)
{
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("render/white.png"));
    // Type and midpoint are left alone, so this also relies on a new timer being radial around its
    // centre.
    timer->setPercentage(12.5f);
    timer->setPosition(32, 32);
    timer->setScale(2.0f);
    drawTree(timer);
    // An eighth: from twelve o'clock to the top right corner.
    EXPECT_TRUE(colorNear(pixelAt(40, 60), Color4B(255, 255, 255, 255), 0));
    // From the centre (32, 32) the first probe is about 16 degrees past twelve and lit; this one
    // is about 74 degrees past, beyond the 45 degree cut. The next mirrors the first to the left
    // and would light up if the sweep ran anticlockwise.
    EXPECT_TRUE(colorNear(pixelAt(60, 40), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixelAt(24, 60), Color4B(0, 0, 0, 255), 0));
}

TEST(ProgressActions, MovePercentageOverTime)
{
    TestEngine engine(Size(64, 64));
    struct Case
    {
        const char* label;
        bool isFromTo;
        // The start value is set on the timer before the action runs. In the second row it is 30
        // while the action begins at 100, which shows that ProgressFromTo ignores where the timer
        // stood; ProgressTo begins from there.
        float start, from, to;
        float afterHalf, atEnd;
    };
    // Fills at 50 % per second; empties from 100 to 0.
    const Case cases[] = {
        {"to 100 in 2 s", false, 0, 0, 100, 50, 100},
        {"from 100 to 0 in 2 s", true, 30, 100, 0, 50, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Scene* scene = Scene::create();
        ProgressTimer* timer = ProgressTimer::create(Sprite::create());
        timer->setPercentage(c.start);
        scene->addChild(timer);
        engine.runScene(scene);
        // The two classes are unrelated pointer types to the conditional operator, so both sides
        // are cast to the common base.
        Action* action = c.isFromTo ? static_cast<Action*>(ProgressFromTo::create(2.0f, c.from, c.to))
                                    : static_cast<Action*>(ProgressTo::create(2.0f, c.to));
        action->setTag(1002);
        timer->runAction(action);
        engine.step(); // the first step applies progress 0
        engine.step(60);
        // One frame moves the value by 100 / 120, about 0.83, so a tolerance of 0.5 still notices
        // an action that is a single frame early or late.
        EXPECT_NEAR(timer->getPercentage(), c.afterHalf, 0.5f);
        engine.step(60);
        EXPECT_NEAR(timer->getPercentage(), c.atEnd, 0.01f);
        // One more step lets the finished action be dropped before the lookup by tag.
        engine.step();
        EXPECT_EQ(timer->getActionByTag(1002), nullptr);
    }
    ProgressFromTo* reversed = ProgressFromTo::create(1.0f, 10, 90)->reverse();
    Node* plain = Node::create();
    plain->runAction(reversed); // not a progress timer: logged, nothing happens
    engine.step(2);
    EXPECT_GE(engine.countLogLines("ProgressFromTo: the target is no progress timer"), 1);
}

} // namespace
} // namespace engine
