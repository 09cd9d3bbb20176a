/*
 * Checks how animation keyframes turn a playback position into node state. Two tests call the
 * easing function directly; the rest build an action holding a node timeline, link it to a node
 * through a shared action tag, start it on a root and then play, step or pause it, reading the
 * node or a log afterwards. A timeline is bound to its node when the action is started, so tagging
 * and adding keyframes come first. The inner-action tests use keyframes whose enter hook records
 * or starts another play. Tests that load pictures empty the shared caches at the end.
 */
#include "platform/timeline/Keyframe.h"

#include "platform/nodes/Sprite.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/AlphaFrame.h"
#include "platform/timeline/AnchorPointFrame.h"
#include "platform/timeline/ColorFrame.h"
#include "platform/timeline/EventFrame.h"
#include "platform/timeline/InnerActionFrame.h"
#include "platform/timeline/NodeTimeline.h"
#include "platform/timeline/PositionFrame.h"
#include "platform/timeline/RotationSkewFrame.h"
#include "platform/timeline/ScaleFrame.h"
#include "platform/timeline/TextureFrame.h"
#include "platform/timeline/VisibleFrame.h"
#include "platform/timeline/ZOrderFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace engine
{
namespace
{

// Advancing an action by this much moves it on by one frame: five steps from frame 0 are expected
// to land on frame 5.
constexpr float kDt = TestEngine::kFrameDt;

// One keyframe is reused for the whole table, since the result depends just on the easing type and
// the input percentage. Types without a curve, such as 31, 1000 or -2, fall back to linear and
// return the input unchanged.
TEST(Keyframe, EasingNumbers)
{
    struct Case
    {
        const char* label;
        int easing;
        float t;
        float expected;
    };
    // Quad in-out at 0.25 is 2 * 0.25^2 = 0.125, and quart in-out is 8 * 0.25^4 = 0.03125. Back in
    // dips below zero at 0.5: 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975, so results must not
    // be clamped to 0..1.
    const Case cases[] = {
        {"0 linear", 0, 0.3f, 0.3f},
        {"1 sine in", 1, 0.5f, 0.2928932f},
        {"3 sine in-out", 3, 0.25f, 0.1464466f},
        {"4 quad in", 4, 0.5f, 0.25f},
        {"6 quad in-out", 6, 0.25f, 0.125f},
        {"8 cubic out", 8, 0.5f, 0.875f},
        {"12 quart in-out", 12, 0.25f, 0.03125f},
        {"14 quint out", 14, 0.5f, 0.96875f},
        {"16 expo in", 16, 0.5f, 0.03125f},
        {"20 circ out", 20, 0.5f, 0.8660254f},
        {"23 elastic out, period 0.3", 23, 0.5f, 1.015625f},
        {"25 back in", 25, 0.5f, -0.0876975f},
        {"28 bounce in", 28, 0.5f, 0.234375f},
        {"29 bounce out", 29, 0.5f, 0.765625f},
        {"30 bounce in-out ends", 30, 1.0f, 1.0f},
        {"31 is linear", 31, 0.3f, 0.3f},
        {"-2 is linear", -2, 0.3f, 0.3f},
        {"1000 is linear", 1000, 0.3f, 0.3f},
    };
    PositionFrame* frame = PositionFrame::create();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        frame->setTweenType(c.easing);
        EXPECT_NEAR(frame->tweenPercent(c.t), c.expected, 1e-5f);
        // Both ends are checked for each easing because a raw exponential misses them: 2^(10 * (0
        // - 1)) is about 0.00098, far outside this tolerance.
        EXPECT_NEAR(frame->tweenPercent(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(frame->tweenPercent(1.0f), 1.0f, 1e-6f);
    }
}

// The percentage goes straight in as the Bezier parameter, so just the four Y values shape the
// result. With ends at 0 and 1 the value at 0.5 is 0.375 * y1 + 0.375 * y2 + 0.125: inner values
// of 1 and 1 give 0.875, and 2 and 2 give 1.625.
TEST(Keyframe, CustomCurveUsesTheYValues)
{
    struct Case
    {
        const char* label;
        std::vector<Vec2> points;
        float t;
        float expected;
    };
    const Case cases[] = {
        {"straight", {{0, 0}, {0.2f, 0}, {0.7f, 1}, {1, 1}}, 0.5f, 0.5f},
        {"X ignored", {{0, 0}, {0.9f, 0}, {0.1f, 1}, {1, 1}}, 0.5f, 0.5f},
        {"fast start", {{0, 0}, {0, 1}, {0, 1}, {1, 1}}, 0.5f, 0.875f},
        {"overshoot", {{0, 0}, {0, 2}, {0, 2}, {1, 1}}, 0.5f, 1.625f},
        {"a fifth point is unused", {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 9}}, 0.5f, 0.875f},
        {"three points are linear", {{0, 0}, {0, 1}, {1, 1}}, 0.3f, 0.3f},
        {"no points are linear", {}, 0.3f, 0.3f},
    };
    PositionFrame* frame = PositionFrame::create();
    // The type stays custom for the whole loop, so a list of fewer than four points tests the
    // linear fallback inside the custom curve and not another easing.
    frame->setTweenType(Keyframe::kCustomEasing);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        frame->setEasingPoints(c.points);
        EXPECT_NEAR(frame->tweenPercent(c.t), c.expected, 1e-6f);
    }
}

// A node animated by one timeline of one keyframe kind, with keyframes at 0 and 10, stepped by a play 0..10.
class KeyframeKindsTest : public ::testing::Test
{
protected:
    // Links node and timeline: useNode puts it on the node, makeAction on the timeline.
    static constexpr int kTag = 77;

    // m_engine is a member and so already constructed when this runs, before the first node is
    // created.
    void SetUp() override
    {
        m_root = Node::create();
        useNode(Node::create());
    }

    // Makes the node the one animated, in place of the previous one.
    void useNode(Node* node)
    {
        // The old node has to leave first; otherwise two children of the root would carry kTag and
        // the timeline could bind to the wrong one.
        m_root->removeAllChildren();
        m_node = node;
        m_root->addChild(m_node);
        ActionTimeline::setNodeActionTag(m_node, kTag);
    }

    // Calls make with true for the keyframe at 0 and with false for the one at 10, and sets the
    // index itself, so callers supply just the values and the easing. The action comes back
    // unbound: the caller still has to start it on m_root.
    ActionTimeline* makeAction(const std::function<Keyframe*(bool first)>& make)
    {
        ActionTimeline* action = ActionTimeline::create();
        action->setDuration(10);
        NodeTimeline* timeline = NodeTimeline::create();
        timeline->setActionTag(kTag);
        for (bool first : {true, false})
        {
            Keyframe* frame = make(first);
            frame->setFrameIndex(first ? 0 : 10);
            timeline->addFrame(frame);
        }
        action->addTimeline(timeline);
        return action;
    }

public:
    // Public for the case table's readers.
    TestEngine m_engine;
    Node* m_root = nullptr;
    Node* m_node = nullptr;
    // Event names in the order they fire, each followed by a space; emptied before each run.
    std::string m_events;
};

// %g drops trailing zeros, so 50 reads as "50" and 0.25 as "0.25", which keeps the expected
// strings short. Text longer than 63 characters would be cut by snprintf.
std::string text(const char* format, float a, float b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Runs each case four ways and reads the node at frames 0, 5 and 10. Kinds that blend must show
// the midpoint at 5, while those that act on entering must still show the first keyframe's value
// there.
TEST_F(KeyframeKindsTest, EachKindAtItsFramesAndBetween)
{
    struct Case
    {
        const char* label;
        std::function<Keyframe*(bool first)> make;
        // Takes the fixture as an argument because m_node is replaced for each run, so the reader
        // has to look it up at the moment of the check.
        std::function<std::string(KeyframeKindsTest&)> read;
        const char* atStart;
        const char* atMiddle;
        const char* atEnd;
    };
    // Every kind on a plain node and on a sprite, whose setters are overridden.
    const Case cases[] = {
        {"position",
         [](bool first) {
             PositionFrame* frame = PositionFrame::create();
             // Halfway, x is 0 + 0.5 * 100 = 50 and y is 10 + 0.5 * (-60) = -20.
             frame->setPosition(first ? Vec2(0.0f, 10.0f) : Vec2(100.0f, -50.0f));
             return frame;
         },
         [](KeyframeKindsTest& t) { return text("%g %g", t.m_node->getPositionX(), t.m_node->getPositionY()); },
         "0 10", "50 -20", "100 -50"},
        {"scale",
         [](bool first) {
             ScaleFrame* frame = ScaleFrame::create();
             frame->setScaleX(first ? 1.0f : 3.0f);
             frame->setScaleY(first ? 2.0f : 0.0f);
             return frame;
         },
         [](KeyframeKindsTest& t) { return text("%g %g", t.m_node->getScaleX(), t.m_node->getScaleY()); }, "1 2",
         "2 1", "3 0"},
        {"rotation skew",
         [](bool first) {
             RotationSkewFrame* frame = RotationSkewFrame::create();
             frame->setSkewX(first ? 0.0f : 90.0f);
             frame->setSkewY(first ? 10.0f : 30.0f);
             return frame;
         },
         [](KeyframeKindsTest& t) {
             return text("%g %g", t.m_node->getRotationSkewX(), t.m_node->getRotationSkewY());
         },
         "0 10", "45 20", "90 30"},
        {"colour, rounded",
         [](bool first) {
             ColorFrame* frame = ColorFrame::create();
             // Red and blue both reach 127.5 at the midpoint and are expected as 128, so a half is
             // rounded up and not cut off; green lands on 150 exactly.
             frame->setColor(first ? Color3B{0, 100, 255} : Color3B{255, 200, 0});
             return frame;
         },
         [](KeyframeKindsTest& t) {
             const Color3B c = t.m_node->getColor();
             // Opacity is read as well, to show that a colour keyframe leaves it at 255.
             return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
                    std::to_string(t.m_node->getOpacity());
         },
         "0 100 255 255", "128 150 128 255", "255 200 0 255"},
        {"alpha, rounded",
         [](bool first) {
             AlphaFrame* frame = AlphaFrame::create();
             frame->setAlpha(first ? 0 : 255);
             return frame;
         },
         [](KeyframeKindsTest& t) { return std::to_string(t.m_node->getOpacity()); }, "0", "128", "255"},
        {"visibility on entering",
         [](bool first) {
             VisibleFrame* frame = VisibleFrame::create();
             // Hidden at 0 and shown at 10. At frame 5 the node is still hidden, since there is
             // nothing between the two values to blend.
             frame->setVisible(!first);
             return frame;
         },
         [](KeyframeKindsTest& t) { return std::string(t.m_node->isVisible() ? "shown" : "hidden"); }, "hidden",
         "hidden", "shown"},
        {"anchor on entering",
         [](bool first) {
             AnchorPointFrame* frame = AnchorPointFrame::create();
             frame->setAnchorPoint(first ? Vec2(0.25f, 0.0f) : Vec2(1.0f, 0.5f));
             return frame;
         },
         [](KeyframeKindsTest& t) {
             return text("%g %g", t.m_node->getAnchorPoint().x, t.m_node->getAnchorPoint().y);
         },
         "0.25 0", "0.25 0", "1 0.5"},
        {"z order on entering",
         [](bool first) {
             ZOrderFrame* frame = ZOrderFrame::create();
             frame->setZOrder(first ? 3 : -7);
             return frame;
         },
         [](KeyframeKindsTest& t) { return std::to_string(t.m_node->getLocalZOrder()); }, "3", "3", "-7"},
        {"event on entering",
         [](bool first) {
             EventFrame* frame = EventFrame::create();
             frame->setEvent(first ? "start" : "end");
             return frame;
         },
         [](KeyframeKindsTest& t) { return t.m_events; }, "start ", "start ", "start end "},
    };
    for (const Case& c : cases)
    {
        // Bit 0 selects a clone and bit 1 a sprite, so variant 3 plays a cloned action on a
        // sprite.
        for (int variant = 0; variant < 4; ++variant)
        {
            const bool cloned = (variant & 1) != 0;
            const bool onSprite = (variant & 2) != 0;
            SCOPED_TRACE(std::string(c.label) + (cloned ? ", cloned" : "") + (onSprite ? ", sprite" : ""));
            useNode(onSprite ? static_cast<Node*>(Sprite::create("render/white.png")) : Node::create());
            ASSERT_NE(m_node, nullptr);
            m_events.clear();
            ActionTimeline* action = makeAction(c.make);
            // The clone has to give the same readings as its original, which shows that each kind
            // copies its own values.
            if (cloned)
                action = action->clone();
            // Attached after any cloning, so that it sits on the action that really plays, and
            // before the play starts, because the keyframe at 0 is entered by gotoFrameAndPlay
            // itself and its "start " is expected before the first step.
            action->setFrameEventCallFunc([this](EventFrame* frame) { m_events += frame->getEvent() + " "; });
            action->startWithTarget(m_root);
            action->gotoFrameAndPlay(0, 10, false);
            // Read before any step: starting the play has to apply frame 0 at once.
            EXPECT_EQ(c.read(*this), c.atStart);
            for (int i = 0; i < 5; ++i)
                action->step(kDt);
            EXPECT_EQ(c.read(*this), c.atMiddle);
            for (int i = 0; i < 5; ++i)
                action->step(kDt);
            EXPECT_EQ(c.read(*this), c.atEnd);
        }
    }
    // The last run leaves a sprite on the root; it is swapped for a plain node before the textures
    // are dropped.
    useNode(Node::create());
    TextureCache::getInstance()->removeAllTextures();
}

// At frame 7 the progress is 0.7, where back out gives 1 + 0.09 * (2.70158 * -0.3 + 1.70158),
// about 1.08. The position therefore reaches about 108, while an opacity of about 275 has to be
// held at 255 instead of wrapping to 19 in a byte.
TEST_F(KeyframeKindsTest, TweeningKindsOvershootWithTheirCurve)
{
    // Back out passes its end value before settling; channels and opacity stay within 0..255.
    ActionTimeline* action = makeAction([](bool first) {
        AlphaFrame* frame = AlphaFrame::create();
        frame->setAlpha(first ? 0 : 255);
        frame->setTweenType(26);
        return frame;
    });
    ActionTimeline* moving = makeAction([](bool first) {
        PositionFrame* frame = PositionFrame::create();
        frame->setPosition(Vec2(first ? 0.0f : 100.0f, 0.0f));
        frame->setTweenType(26);
        return frame;
    });
    // Both actions are bound to the same node, but one drives opacity and the other position, so
    // neither disturbs the other's reading.
    for (ActionTimeline* a : {action, moving})
    {
        a->startWithTarget(m_root);
        a->gotoFrameAndPause(7);
    }
    EXPECT_EQ(m_node->getOpacity(), 255);
    EXPECT_GT(m_node->getPositionX(), 100.0f);
}

// The single event keyframe sits at 5. A play of 6..9 starts behind it and must report nothing,
// while a looping play of 4..6 contains it and must report it.
TEST_F(KeyframeKindsTest, EventsOnlyWithinThePlayedRange)
{
    ActionTimeline* action = ActionTimeline::create();
    NodeTimeline* timeline = NodeTimeline::create();
    timeline->setActionTag(kTag);
    EventFrame* frame = EventFrame::create();
    frame->setFrameIndex(5);
    frame->setEvent("hit");
    timeline->addFrame(frame);
    action->addTimeline(timeline);
    action->startWithTarget(m_root);

    // Without a callback an event keyframe is harmless.
    action->gotoFrameAndPlay(0, 6, false);
    // Seven steps cover the whole range 0..6, so the keyframe at 5 is reached with no callback
    // set.
    for (int i = 0; i < 7; ++i)
        action->step(kDt);

    int events = 0;
    // Counts into a local by reference, so the callback may run just while this test is still in
    // scope.
    action->setFrameEventCallFunc([&events](EventFrame*) { ++events; });
    action->gotoFrameAndPlay(6, 9, false);
    for (int i = 0; i < 4; ++i)
        action->step(kDt);
    EXPECT_EQ(events, 0);
    action->gotoFrameAndPlay(4, 6, true);
    for (int i = 0; i < 9; ++i)
        action->step(kDt);
    // Frames 4 5 6 | 4 5 6 | 4 5 6 5: every pass enters the keyframe again.
    EXPECT_EQ(events, 3);
}

// The layout side's nested-layout keyframe: records what it can see of the outer play.
class RecordingInnerActionFrame : public InnerActionFrame
{
public:
    // The log is kept as a bare pointer: the caller's string must outlive this keyframe and its
    // clones.
    static RecordingInnerActionFrame* create(std::string* log)
    {
        RecordingInnerActionFrame* frame = autoreleaseIfInitialised(new RecordingInnerActionFrame(), true);
        frame->m_log = log;
        return frame;
    }
    void onEnter(Keyframe*, int currentFrameIndex) override
    {
        // Needs a keyframe that sits in a timeline belonging to an action; both pointers are
        // followed without a check.
        const ActionTimeline* outer = getTimeline()->getActionTimeline();
        *m_log += std::to_string(currentFrameIndex) + " of " + std::to_string(outer->getStartFrame()) + ".." +
                  std::to_string(outer->getEndFrame()) + "/" + std::to_string(outer->getDuration()) + " " +
                  getAnimationName();
    }
    RecordingInnerActionFrame* clone() const override
    {
        // Going through create makes the clone write to the same log; the inner-action settings
        // are then copied over separately.
        RecordingInnerActionFrame* copy = create(m_log);
        copy->copyInnerActionProperties(*this);
        return copy;
    }

private:
    std::string* m_log = nullptr;
};

// Plays a clone of the whole action, so the overridden clone and the overridden enter hook both
// have to be reached through the timeline.
TEST_F(KeyframeKindsTest, InnerActionHookAndClone)
{
    std::string log;
    RecordingInnerActionFrame* frame = RecordingInnerActionFrame::create(&log);
    frame->setFrameIndex(50);
    frame->setInnerActionType(InnerActionFrame::InnerActionType::NoLoopAction);
    frame->setSingleFrameIndex(4);
    frame->setEnterWithName(false);
    frame->setAnimationName("show");
    frame->setStartFrameIndex(2);
    frame->setEndFrameIndex(9);
    frame->setTween(false);

    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(60);
    NodeTimeline* timeline = NodeTimeline::create();
    timeline->setActionTag(kTag);
    timeline->addFrame(frame);
    action->addTimeline(timeline);
    ActionTimeline* copy = action->clone();
    copy->startWithTarget(m_root);
    // Starts at frame 49 within the range 0..60, just short of the keyframe, so that the single
    // step below enters it at 50. An entry at 49, or a second one, would change the log.
    copy->gotoFrameAndPlay(0, 60, 49, false);
    copy->step(kDt);
    EXPECT_EQ(log, "50 of 0..60/60 show");

    // The cast succeeds only if the timeline copied its keyframe through the virtual clone; a
    // plain InnerActionFrame would give null here.
    auto* copied = dynamic_cast<RecordingInnerActionFrame*>(copy->getTimelines()[0]->getFrames()[0]);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getInnerActionType(), InnerActionFrame::InnerActionType::NoLoopAction);
    EXPECT_EQ(copied->getSingleFrameIndex(), 4);
    EXPECT_FALSE(copied->isEnterWithName());
    EXPECT_EQ(copied->getStartFrameIndex(), 2);
    EXPECT_EQ(copied->getEndFrameIndex(), 9);
    EXPECT_FALSE(copied->isTween());

    // The engine's own keyframe only carries the data.
    InnerActionFrame* plain = InnerActionFrame::create();
    EXPECT_EQ(plain->getAnimationName(), InnerActionFrame::kAllAnimationName);
    EXPECT_EQ(plain->clone()->getInnerActionType(), InnerActionFrame::InnerActionType::LoopAction);
}

// Plays a clone of a nested timeline on the keyframe's node, as the layout side does for nested layouts.
class NestedPlayFrame : public InnerActionFrame
{
public:
    // Stores a bare pointer without retaining it, so the nested action must be kept alive
    // elsewhere for as long as this keyframe can be entered.
    static NestedPlayFrame* create(ActionTimeline* nested)
    {
        NestedPlayFrame* frame = autoreleaseIfInitialised(new NestedPlayFrame(), true);
        frame->m_nested = nested;
        return frame;
    }
    // Each entry plays a fresh clone, so the nested original stays unbound and can be used again.
    // The clone is run on the node before the jump to frame 0, which needs bound nodes to apply
    // to. The callback captures this keyframe, which must therefore outlive the clone's play.
    void onEnter(Keyframe*, int) override
    {
        ActionTimeline* clone = m_nested->clone();
        getNode()->runAction(clone);
        clone->gotoFrameAndPlay(0, 2, false);
        clone->setLastFrameCallFunc([this] { ++m_nestedEnds; });
    }
    NestedPlayFrame* clone() const override { return create(m_nested); }

    int m_nestedEnds = 0;

private:
    ActionTimeline* m_nested = nullptr;
};

// The first tick takes the outer play to frame 1, where the keyframe starts the nested play. The
// child must show x 1 straight away, and not the 11 that stepping the clone in that same tick
// would give. The next two ticks give 11 and 21, and the second of them ends the nested play.
TEST(KeyframeNested, PlayStartedInsideAStepAppliesAtOnceAndStepsFromTheNextTick)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* outerRoot = Node::create();
    Node* nestedRoot = Node::create();
    Node* nestedChild = Node::create();
    scene->addChild(outerRoot);
    outerRoot->addChild(nestedRoot);
    nestedRoot->addChild(nestedChild);
    ActionTimeline::setNodeActionTag(nestedRoot, 1);
    ActionTimeline::setNodeActionTag(nestedChild, 2);

    ActionTimeline* nested = ActionTimeline::create();
    // No node runs this original, just its clones, so it is retained by hand until the release at
    // the end of the test.
    nested->retain();
    NodeTimeline* moving = NodeTimeline::create();
    moving->setActionTag(2);
    for (int index : {0, 2})
    {
        PositionFrame* frame = PositionFrame::create();
        frame->setFrameIndex(index);
        // The offset of 1 makes frame 0 give x 1, which can be told from a child still at 0. Frame
        // 2 gives 21, so frame 1 lies halfway at 11.
        frame->setPosition(Vec2(index * 10.0f + 1.0f, 0.0f));
        moving->addFrame(frame);
    }
    nested->addTimeline(moving);

    ActionTimeline* outer = ActionTimeline::create();
    NodeTimeline* inner = NodeTimeline::create();
    inner->setActionTag(1);
    NestedPlayFrame* frame = NestedPlayFrame::create(nested);
    frame->setFrameIndex(1);
    inner->addFrame(frame);
    outer->addTimeline(inner);
    outerRoot->runAction(outer);
    outer->gotoFrameAndPlay(0, 5, false);

    engine.step();
    EXPECT_FLOAT_EQ(nestedChild->getPositionX(), 1.0f);
    // Counts the nested clone alone; the outer action runs on outerRoot.
    EXPECT_EQ(nestedRoot->getNumberOfRunningActions(), 1);
    engine.step();
    EXPECT_FLOAT_EQ(nestedChild->getPositionX(), 11.0f);
    engine.step();
    EXPECT_FLOAT_EQ(nestedChild->getPositionX(), 21.0f);
    EXPECT_EQ(frame->m_nestedEnds, 1);
    nested->release();
}

// The keyframes lie at 0, 2, 4, 6 and 8, and the cases run in order on one sprite. When a name
// yields no picture the sprite keeps what an earlier case set, so reordering the table would break
// the missing-file and no-name rows.
TEST_F(KeyframeKindsTest, TextureSheetFrameFirstThenFile)
{
    // Has to come before the play: red.png is looked up as a frame of this sheet.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"));
    Sprite* sprite = Sprite::create("render/white.png");
    useNode(sprite);
    ActionTimeline* action = ActionTimeline::create();
    NodeTimeline* timeline = NodeTimeline::create();
    timeline->setActionTag(kTag);
    const char* names[] = {"red.png", "render/nine.png", "render/no_such.png", "", "render/quadrants.png"};
    for (int i = 0; i < 5; ++i)
    {
        TextureFrame* frame = TextureFrame::create();
        frame->setFrameIndex(i * 2);
        frame->setTextureName(names[i]);
        timeline->addFrame(frame);
    }
    // The timeline goes in as a clone, so the texture names have to survive the copy.
    action->addTimeline(timeline->clone());
    action->startWithTarget(m_root);
    TextureCache* textures = TextureCache::getInstance();
    struct Case
    {
        const char* label;
        int frame;
        const char* picture;
        Rect rect;
    };
    const Case cases[] = {
        {"a sheet frame", 0, "render/sheet.png", Rect(0, 0, 16, 16)},
        {"held between keyframes", 1, "render/sheet.png", Rect(0, 0, 16, 16)},
        {"a file, shown whole", 2, "render/nine.png", Rect(0, 0, 12, 12)},
        {"a missing file changes nothing", 4, "render/nine.png", Rect(0, 0, 12, 12)},
        {"no name changes nothing", 6, "render/nine.png", Rect(0, 0, 12, 12)},
        {"a smaller file", 8, "render/quadrants.png", Rect(0, 0, 8, 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        action->gotoFrameAndPause(c.frame);
        EXPECT_EQ(sprite->getTexture(), textures->getTextureForKey(c.picture));
        EXPECT_EQ(sprite->getTextureRect(), c.rect);
        // The size must follow the picture: 16 by 16, then 12 by 12, then 8 by 8.
        EXPECT_EQ(sprite->getContentSize(), c.rect.size);
    }
    EXPECT_TRUE(m_engine.hasLogLine("TextureCache: can't load render/no_such.png"));

    // A plain node has no picture to change.
    useNode(Node::create());
    // Started again to bind the timeline to the new node, which carries the same tag.
    action->startWithTarget(m_root);
    action->gotoFrameAndPause(2);
    EXPECT_EQ(m_node->getContentSize(), Size());
    // These caches are shared singletons, so what the test loaded is taken out again.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("render/sheet.plist");
    textures->removeAllTextures();
}

} // namespace
} // namespace engine
