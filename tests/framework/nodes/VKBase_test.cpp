/*
 * Drives framework nodes with simulated fingers, frames and time, and checks which callbacks
 * arrive, in what order, and what position, look, scale or rotation results. The fixture runs an
 * empty scene; recorders append a name per callback to one shared list, which tests compare whole
 * or count by name. The touch claim is a static id, -1 when free, shared by all nodes, so it is
 * reset before each fixture test and several tests check that it is given back. Touches are
 * handled as they are sent, but an end forced from code arrives with the next engine step, so the
 * order of touch and step calls matters. A derived fixture pins the first finger so that the
 * second alone sets distance and angle.
 */
#include "framework/nodes/VKBase.h"

#include "framework/nodes/VKTouchEvent.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// Gives each test its own engine, running scene and empty event list. The recording callbacks
// capture the fixture, so all nodes of a test write into the same list and the order between nodes
// can be checked too.
class VKBaseTouch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The claim is static and outlives the nodes, so an id left by an earlier test would make
        // nodes here wait for a finger that no longer exists.
        VKBase::globalMovingTouchId = -1;
        scene = engine::Scene::create();
        engine.runScene(scene);
    }

    // A 100 x 100 node with its lower left corner at position (anchor (0, 0)), on the scene.
    VKTestNode* addNode(const Vec2& position, const engine::Size& size = engine::Size(100.0f, 100.0f))
    {
        VKTestNode* node = VKTestNode::create(size);
        node->setPosition(position);
        scene->addChild(node);
        return node;
    }

    // Records every event of the node under a name: "click", "dbl", "moving", "moveEnded", "touchEnded", ...
    void record(VKTestNode* node, const std::string& name = "")
    {
        // The name works as a prefix: "front." turns the events into "front.click" and
        // "front.touchEnded", which keeps two nodes apart in one list.
        node->setOnClick([this, name](engine::Node*, VKTouchEvent*) { events.push_back(name + "click"); });
        node->setOnTouchEnded([this, name](engine::Node*, VKTouchEvent*) { events.push_back(name + "touchEnded"); });
        node->setOnTouchCancelled(
            [this, name](engine::Node*, VKTouchEvent*) { events.push_back(name + "cancelled"); });
    }
    // Kept apart from record because a move callback also makes the node draggable. A node that
    // should be click-only must therefore not pass through here.
    void recordDrag(VKTestNode* node)
    {
        node->setOnMoving([this](engine::Node*, VKTouchEvent*) { events.push_back("moving"); });
        node->setOnMoveEnded([this](engine::Node*, VKTouchEvent*) { events.push_back("moveEnded"); });
    }
    // For tests where the number of events matters and not their order; a name that never came
    // gives 0.
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& event : events)
            n += event == name ? 1 : 0;
        return n;
    }

    // Declared first, so the engine exists before SetUp creates the scene and is destroyed after
    // the other members.
    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    std::vector<std::string> events;
};

// The limit of 14 applies to each axis and not to the straight distance: (14, 14) is almost 20
// points away and still clicks, while (15, 0) does not. The limit is also remembered, so returning
// to the start after 15 does not bring the click back.
TEST_F(VKBaseTouch, ClickOnlyWhileTheFingerStaysWithinFourteenPoints)
{
    struct Case
    {
        const char* label;
        std::vector<Vec2> moves;
        bool isClick;
    };
    const Case cases[] = {
        {"no move", {}, true},
        {"14 on each axis", {{14, 14}}, true},
        {"15 along x", {{15, 0}}, false},
        {"15 along y", {{0, -15}}, false},
        {"back after 15", {{15, 0}, {0, 0}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        events.clear();
        VKTestNode* node = addNode(Vec2(100, 100));
        record(node);
        const Vec2 start(150, 150);
        engine.touchBegan(0, start);
        for (const Vec2& move : c.moves)
            engine.touchMoved(0, start + move);
        // The finger lifts where it last was. With no moves it lifts at the start, and back() must
        // not be called on the empty vector.
        engine.touchEnded(0, start + (c.moves.empty() ? Vec2() : c.moves.back()));
        // The end is reported with or without a click, and a click comes before it.
        const std::vector<std::string> expected =
            c.isClick ? std::vector<std::string>{"click", "touchEnded"} : std::vector<std::string>{"touchEnded"};
        EXPECT_EQ(events, expected);
        node->removeFromParent();
    }
}

// The limit of 250 ms is inclusive. A double click replaces the second click rather than following
// it, and without a double-click callback even a quick second tap stays a click. The third case of
// quick taps shows that a double click does not reset the count: the next tap is compared with the
// one just before it.
TEST_F(VKBaseTouch, DoubleClickWhenTheSecondTapComesWithinTheSpeed)
{
    struct Case
    {
        const char* label;
        bool hasDoubleClick;
        std::vector<double> gaps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"250 ms", true, {0.250}, {"click", "dbl"}},
        {"251 ms", true, {0.251}, {"click", "click"}},
        {"no double-click callback", false, {0.100}, {"click", "click"}},
        {"a quick third tap is another double click", true, {0.1, 0.1}, {"click", "dbl", "dbl"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        events.clear();
        // A fresh node per case keeps the last tap of the previous case from pairing with the
        // first tap of this one.
        VKTestNode* node = addNode(Vec2(100, 100));
        node->setOnClick([this](engine::Node*, VKTouchEvent*) { events.push_back("click"); });
        if (c.hasDoubleClick)
            node->setOnDoubleClick([this](engine::Node*, VKTouchEvent*) { events.push_back("dbl"); });
        engine.touchBegan(0, Vec2(150, 150));
        engine.touchEnded(0, Vec2(150, 150));
        for (double gap : c.gaps)
        {
            // The virtual clock makes the gap exact, so 250 and 251 ms can be told apart without
            // waiting.
            engine::Clock::advanceVirtual(gap);
            engine.touchBegan(0, Vec2(150, 150));
            engine.touchEnded(0, Vec2(150, 150));
        }
        EXPECT_EQ(events, c.expected);
        node->removeFromParent();
    }
}

TEST_F(VKBaseTouch, TapGivesClickAndDragGivesMoveEndNeverBoth)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    recordDrag(node);

    engine.tap(Vec2(150, 150));
    EXPECT_EQ(events, (std::vector<std::string>{"click", "touchEnded"}));

    events.clear();
    // Two steps of 20 points each exceed the click limit at once, so no click comes. The node
    // follows the finger by 40, from x 100 to 140.
    engine.drag(Vec2(150, 150), Vec2(190, 150), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"moving", "moving", "moveEnded", "touchEnded"}));
    EXPECT_EQ(node->getPosition(), Vec2(140, 100));
}

// The front node covers the one behind and, being added later, is asked first. Its refusal must
// leave no pressed look on it and must not consume the touch.
TEST_F(VKBaseTouch, TouchAbleRefusalLeavesTheTouchToTheNodeBehind)
{
    VKTestNode* behind = addNode(Vec2(100, 100));
    record(behind, "behind.");
    VKTestNode* front = addNode(Vec2(100, 100));
    record(front, "front.");
    front->setOnTouchAble([](engine::Node*, VKTouchEvent*) { return false; });

    engine.touchBegan(0, Vec2(150, 150));
    // Full opacity and white mean the front node never showed a press; 200 is the pressed opacity,
    // so the node behind did take the touch.
    EXPECT_EQ(front->getOpacity(), 255);
    EXPECT_EQ(front->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(behind->getOpacity(), 200);
    // The claim of the node behind came after the refusal, which gave the shared id back.
    EXPECT_EQ(VKBase::globalMovingTouchId, 0);
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_EQ(events, (std::vector<std::string>{"behind.click", "behind.touchEnded"}));
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
}

TEST_F(VKBaseTouch, TouchAbleRefusalFreesTheSharedClaim)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    node->setOnTouchAble([](engine::Node*, VKTouchEvent*) { return false; });
    // The 7 stands for a claim held by some other touch. A refusal writes -1 even over a claim
    // this node did not make.
    VKBase::globalMovingTouchId = 7;
    // Lets the node go on despite the foreign claim; otherwise it would be turned away before its
    // callback is asked.
    node->setTouchOneNodeOnce(false);
    engine.touchBegan(0, Vec2(150, 150));
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_TRUE(events.empty());
}

// The setting is changed on the second node alone, so it is the node being asked that decides
// whether it respects the claim of another finger. A finger turned away on the way down produces
// no events when it lifts either.
TEST_F(VKBaseTouch, SecondFingerOnAnotherNodeWaitsForTheFirstUnlessAllowed)
{
    for (bool once : {true, false})
    {
        SCOPED_TRACE(once ? "one node at a time" : "many nodes at once");
        events.clear();
        VKTestNode* first = addNode(Vec2(0, 0));
        VKTestNode* second = addNode(Vec2(300, 0));
        record(first, "first.");
        record(second, "second.");
        second->setTouchOneNodeOnce(once);

        engine.touchBegan(0, Vec2(50, 50));
        engine.touchBegan(1, Vec2(350, 50));
        engine.touchEnded(1, Vec2(350, 50));
        engine.touchEnded(0, Vec2(50, 50));
        // Finger 1 lifts before finger 0, so when both nodes take part the events of the second
        // node come first.
        const std::vector<std::string> expected = once
            ? std::vector<std::string>{"first.click", "first.touchEnded"}
            : std::vector<std::string>{"second.click", "second.touchEnded", "first.click", "first.touchEnded"};
        EXPECT_EQ(events, expected);
        first->removeFromParent();
        second->removeFromParent();
    }
}

// The node itself stays visible and its parent is hidden, so the check has to look up the tree and
// not just at the node.
TEST_F(VKBaseTouch, InvisibleAncestorRefusesUnlessInvisibleTouchAble)
{
    for (bool invisibleTouchAble : {false, true})
    {
        SCOPED_TRACE(invisibleTouchAble ? "invisible touch allowed" : "invisible refused");
        events.clear();
        engine::Node* holder = engine::Node::create();
        holder->setVisible(false);
        scene->addChild(holder);
        VKTestNode* node = VKTestNode::create();
        holder->addChild(node);
        record(node);
        node->setInvisibleTouchAble(invisibleTouchAble);

        engine.tap(Vec2(50, 50));
        EXPECT_EQ(count("click"), invisibleTouchAble ? 1 : 0);
        holder->removeFromParent();
    }
}

// A custom area replaces the content rectangle instead of adding to it: world (150, 150) lies on
// the node but misses the custom area. The hollow cuts a hole into a custom area and has no effect
// without one.
TEST_F(VKBaseTouch, CustomTouchAreaWithHollow)
{
    struct Case
    {
        const char* label;
        bool hasCustom;
        bool inNode;
        bool hasHollow;
        Vec2 point;
        bool isHit;
    };
    // The node spans world (100, 100) to (200, 200).
    const Case cases[] = {
        {"content rectangle", false, false, false, Vec2(150, 150), true},
        {"outside the content", false, false, false, Vec2(250, 150), false},
        {"hollow alone is ignored", false, false, true, Vec2(115, 115), true},
        {"node-space area", true, true, false, Vec2(240, 240), true},
        {"node-space area, outside", true, true, false, Vec2(150, 150), false},
        {"world area", true, false, false, Vec2(40, 40), true},
        {"inside the hollow", true, true, true, Vec2(255, 255), false},
        {"around the hollow", true, true, true, Vec2(275, 275), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        events.clear();
        VKTestNode* node = addNode(Vec2(100, 100));
        record(node);
        // In node space the area starts at 130, which is world 230 for a node at 100, so it spans
        // 230 to 280 on both axes and (240, 240) hits. The other rectangle is taken as world
        // coordinates, 30 to 80, wherever the node stands.
        if (c.hasCustom)
            node->setCustomizeTouchRect(c.inNode ? engine::Rect(130, 130, 50, 50) : engine::Rect(30, 30, 50, 50),
                c.inNode);
        // With the custom area the hollow covers world 250 to 260: (255, 255) falls into it, (275,
        // 275) lies beside it but still inside the area. Without a custom area it would cover
        // world 110 to 120, yet (115, 115) still clicks.
        if (c.hasHollow)
            node->setCustomizeHollowTouchRect(
                c.hasCustom ? engine::Rect(150, 150, 10, 10) : engine::Rect(10, 10, 10, 10));
        engine.tap(c.point);
        EXPECT_EQ(count("click"), c.isHit ? 1 : 0);
        node->removeFromParent();
    }
}

// A step passes through three stages: the allowed axes, the rectangle, and the veto of the
// callback. The net finger path is (0, -20), so an unhindered node ends at (100, 80). The first
// step is just 10 points and still gives a moving event, so the click limit of 14 does not hold
// back a drag.
TEST_F(VKBaseTouch, DragStepsFollowTheAxisRectAndVetoRules)
{
    struct Case
    {
        const char* label;
        bool relative;
        bool horizontal;
        bool vertical;
        engine::Rect rect;
        bool veto;
        Vec2 expected;
        int movingEvents;
    };
    // The finger goes from (150, 150) right by 40 and down by 20 in four steps, then back left by 40.
    const Case cases[] = {
        {"relative", true, true, true, engine::Rect(), false, Vec2(100, 80), 8},
        {"absolute", false, true, true, engine::Rect(), false, Vec2(100, 80), 8},
        {"absolute, y only", false, false, true, engine::Rect(), false, Vec2(100, 80), 8},
        {"relative, x only", true, true, false, engine::Rect(), false, Vec2(100, 100), 8},
        {"no axis", true, false, false, engine::Rect(), false, Vec2(100, 100), 8},
        {"rect pins y", false, true, true, engine::Rect(0, 0, 100, 0), false, Vec2(100, 0), 8},
        // Relative steps add up from the clamped place; absolute ones start again from the start position.
        {"relative within a rect", true, true, true, engine::Rect(0, 0, 120, 200), false, Vec2(80, 80), 8},
        {"absolute within a rect", false, true, true, engine::Rect(0, 0, 120, 200), false, Vec2(100, 80), 8},
        {"veto", true, true, true, engine::Rect(), true, Vec2(100, 100), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        events.clear();
        VKTestNode* node = addNode(Vec2(100, 100));
        recordDrag(node);
        node->setRelativeMove(c.relative);
        node->setHorizontalMove(c.horizontal);
        node->setVerticalMove(c.vertical);
        // A default Rect() leaves the movement free, while a rectangle with zero height still
        // limits: Rect(0, 0, 100, 0) forces y to 0. With the right limit at 120, relative steps go
        // 110, 120, 120, 120 and then back by 40 to 80, whereas absolute ones return to 100.
        node->setMoveAbleRect(c.rect);
        int willMoveCalls = 0;
        // The counter is captured by reference, so the node has to be removed before the loop body
        // ends, as it is below.
        node->setOnWillMoveTo([&willMoveCalls, &c](engine::Node*, VKTouchEvent*) {
            ++willMoveCalls;
            return !c.veto;
        });

        engine.touchBegan(0, Vec2(150, 150));
        for (int i = 1; i <= 4; ++i)
            engine.touchMoved(0, Vec2(150.0f + 10.0f * i, 150.0f - 5.0f * i));
        for (int i = 1; i <= 4; ++i)
            engine.touchMoved(0, Vec2(190.0f - 10.0f * i, 130.0f));
        engine.touchEnded(0, Vec2(150, 130));

        EXPECT_EQ(node->getPosition(), c.expected);
        EXPECT_EQ(count("moving"), c.movingEvents);
        // The end of the drag is reported even when every step was vetoed and no moving event
        // came.
        EXPECT_EQ(count("moveEnded"), 1);
        // With both axes off there is no new position to propose, so the callback is not asked,
        // although the moving events still arrive.
        EXPECT_EQ(willMoveCalls, c.horizontal || c.vertical ? 8 : 0);
        node->removeFromParent();
    }
}

// The record holds where the node would go, not where the finger is: (100, 100) plus the finger's
// way of (10, 20) gives (110, 120). Lifting at the same point does not ask again.
TEST_F(VKBaseTouch, WillMoveToGetsTheProposedPosition)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    std::vector<Vec2> proposed;
    node->setOnWillMoveTo([&proposed](engine::Node*, VKTouchEvent* event) {
        proposed.push_back(Vec2(event->x, event->y));
        return true;
    });
    engine.touchBegan(0, Vec2(150, 150));
    engine.touchMoved(0, Vec2(160, 170));
    engine.touchEnded(0, Vec2(160, 170));
    EXPECT_EQ(proposed, (std::vector<Vec2>{Vec2(110, 120)}));
}

TEST_F(VKBaseTouch, RecordCarriesOffsetsDeltasTurnAndElapsedTime)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    std::vector<VKTouchEvent> records;
    // Copies each record, so that the values of earlier moves can be checked after the touch has
    // ended.
    node->setOnMoving([&records](engine::Node*, VKTouchEvent* event) { records.push_back(*event); });
    engine.touchBegan(0, Vec2(150, 150));
    engine::Clock::advanceVirtual(0.1);
    engine.touchMoved(0, Vec2(180, 160));
    // Back left by more than the turn threshold: the direction turns where the finger was.
    engine.touchMoved(0, Vec2(150, 150));
    engine::Clock::advanceVirtual(0.05);
    engine.touchMoved(0, Vec2(140, 150));
    engine.touchEnded(0, Vec2(140, 150));
    ASSERT_EQ(records.size(), 3u);

    const VKTouchEvent& first = records[0];
    // The node has moved along with the finger by (30, 10) from (100, 100), and x and y give that
    // place.
    EXPECT_EQ(Vec2(first.x, first.y), Vec2(130, 110));
    EXPECT_EQ(Vec2(first.offsetX, first.offsetY), Vec2(30, 10));
    EXPECT_EQ(first.elapsedMs, 100);

    const VKTouchEvent& last = records[2];
    // The finger ends at (140, 150), which is (-10, 0) from its start. The largest offset keeps
    // the (30, 10) reached earlier, the delta counts from the previous move at (150, 150), and the
    // turn offset counts from the turning point (180, 160), giving (-40, -10).
    EXPECT_EQ(Vec2(last.offsetWorldX, last.offsetWorldY), Vec2(-10, 0));
    EXPECT_EQ(Vec2(last.maxOffsetWorldX, last.maxOffsetWorldY), Vec2(30, 10));
    EXPECT_EQ(Vec2(last.deltaX, last.deltaY), Vec2(-10, 0));
    EXPECT_EQ(Vec2(last.turnOffsetX, last.turnOffsetY), Vec2(-40, -10));
    // Elapsed time counts from the touch down: 100 ms plus 50 ms, not the time since the previous
    // move.
    EXPECT_EQ(last.elapsedMs, 150);
    EXPECT_EQ(last.base, static_cast<VKBase*>(node));
}

// Ending a touch from within its own callback is deferred, so no end event arrives while the
// moving callback is still running. Until the next frame the node keeps its pressed look but
// already ignores further moves.
TEST_F(VKBaseTouch, EndThisTouchDeliversTheEndOnTheNextFrame)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    recordDrag(node);
    // Replaces the moving callback set by recordDrag, so "moving" is recorded once per call and
    // not twice.
    node->setOnMoving([this, node](engine::Node*, VKTouchEvent* event) {
        events.push_back("moving");
        node->endThisTouch(event->touch);
    });

    engine.touchBegan(0, Vec2(150, 150));
    engine.touchMoved(0, Vec2(180, 150));
    engine.touchMoved(0, Vec2(190, 150));
    EXPECT_EQ(events, (std::vector<std::string>{"moving"}));
    EXPECT_EQ(node->getOpacity(), 200);

    engine.step();
    EXPECT_EQ(events, (std::vector<std::string>{"moving", "moveEnded", "touchEnded"}));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);

    // The real finger lifts later than the forced end. The touch is already over for the node, so
    // neither the lift nor further frames may report a second end.
    engine.touchEnded(0, Vec2(190, 150));
    engine.step(2);
    EXPECT_EQ(events, (std::vector<std::string>{"moving", "moveEnded", "touchEnded"}));
}

// A forced end follows the usual click rule: the finger never moved, so a click comes before the
// end.
TEST_F(VKBaseTouch, EndThisTouchOfAStillFingerGivesTheClick)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    engine.touchBegan(0, Vec2(150, 150));
    engine::Touch touch(0, Vec2(), Vec2(150, 150));
    node->endThisTouch(&touch);
    // The real lift arrives before the deferred end does. It must not deliver the events itself,
    // or they would come twice after the step.
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_TRUE(events.empty());
    engine.step();
    EXPECT_EQ(events, (std::vector<std::string>{"click", "touchEnded"}));
}

TEST_F(VKBaseTouch, NodeOffTheStageGetsNoDeferredEnd)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    // Without this reference the removal below could destroy the node. It is released again once
    // the scene holds the node.
    node->retain();
    engine.touchBegan(0, Vec2(150, 150));
    engine::Touch touch(0, Vec2(), Vec2(150, 150));
    node->endThisTouch(&touch);
    node->removeFromParentAndCleanup(false);
    // The frame in which the end would have come passes while the node is off the stage. Coming
    // back later must not revive it, which the two steps at the end check.
    engine.step();
    scene->addChild(node);
    node->release();
    engine.step(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(VKBaseTouch, CancelThisTouchIsSilent)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    recordDrag(node);
    // Takes the place of the recorded moving callback, so the list could hold nothing but a click,
    // a cancel or an end, and none of these may come.
    node->setOnMoving([node](engine::Node*, VKTouchEvent* event) { node->cancelThisTouch(event->touch); });
    // Selected nodes rest at opacity 200 and plain ones at 255, which lets the check below tell
    // which look was restored.
    node->setIsSelected(true);

    engine.touchBegan(0, Vec2(150, 150));
    engine.touchMoved(0, Vec2(180, 150));
    engine.touchMoved(0, Vec2(190, 150));
    engine.touchEnded(0, Vec2(190, 150));
    engine.step(2);
    EXPECT_TRUE(events.empty());
    // Back to the selected look, not to the plain one.
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
}

// Unlike cancelThisTouch, a cancel from the system is reported and then treated as a lift: a still
// finger gives its click after the cancel event, followed by the end.
TEST_F(VKBaseTouch, SystemCancelStillGivesClickAndEnd)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    engine.touchBegan(0, Vec2(150, 150));
    engine.touchCancelled(0, Vec2(150, 150));
    EXPECT_EQ(events, (std::vector<std::string>{"cancelled", "click", "touchEnded"}));
    EXPECT_TRUE(engine.hasLogLine("touchCancelled: touch cancelled"));
}

TEST_F(VKBaseTouch, FullScreenAdEndsTheTouchInProgress)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    engine.touchBegan(0, Vec2(150, 150));
    // The event name must match the one the nodes listen for. It works like a forced end: the
    // events arrive with the next step, and the real lift afterwards adds nothing.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("_qjGetFreeStartedVKBase");
    engine.step();
    EXPECT_EQ(events, (std::vector<std::string>{"click", "touchEnded"}));
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_EQ(events.size(), 2u);
}

// The end must still be delivered after the click callback has removed the node, so the node has
// to stay alive until the touch is fully handled. The weak pointer then shows that nothing keeps
// it longer than that.
TEST_F(VKBaseTouch, ClickCallbackMayRemoveAndReleaseItsOwnNode)
{
    engine::WeakPtr<VKTestNode> watch;
    {
        VKTestNode* node = addNode(Vec2(100, 100));
        watch = node;
        node->setOnClick([this](engine::Node* self, VKTouchEvent*) {
            events.push_back("click");
            self->removeFromParent();
        });
        node->setOnTouchEnded([this](engine::Node*, VKTouchEvent*) { events.push_back("touchEnded"); });
        engine.step();
    }
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(events, (std::vector<std::string>{"click", "touchEnded"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // No step follows the tap, so the last reference must be gone by the time the tap returns.
    EXPECT_FALSE(watch);
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
}

TEST_F(VKBaseTouch, MovingCallbackMayRemoveItsOwnNode)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    node->setOnMoving([](engine::Node* self, VKTouchEvent*) { self->removeFromParent(); });
    engine.step();
    // The first move removes the node; the second move and the lift then reach a touch whose node
    // has left the scene. They must do no harm and must leave the claim free.
    engine.touchBegan(0, Vec2(150, 150));
    engine.touchMoved(0, Vec2(170, 150));
    engine.touchMoved(0, Vec2(180, 150));
    engine.touchEnded(0, Vec2(180, 150));
    engine.step();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
}

// The child covers world 100 to 150, so (120, 120) lies on both nodes. Since the child does not
// swallow, the same touch passes on to the parent, and the child finishes its whole click and end
// before the parent starts.
TEST_F(VKBaseTouch, NonSwallowingChildAndItsParentBothClaimChildFirst)
{
    VKTestNode* parent = addNode(Vec2(100, 100));
    VKTestNode* child = VKTestNode::create(engine::Size(50, 50));
    parent->addChild(child);
    record(parent, "parent.");
    record(child, "child.");
    child->setTouchSwallowsTouches(false);

    engine.tap(Vec2(120, 120));
    EXPECT_EQ(events,
        (std::vector<std::string>{"child.click", "child.touchEnded", "parent.click", "parent.touchEnded"}));
}

TEST_F(VKBaseTouch, TouchPriorityCountsOnlyBeforeTheNodeEntersTheStage)
{
    // Fixed priorities above 0 come after the scene-graph listeners, so the node behind is asked first.
    for (bool beforeEntering : {true, false})
    {
        SCOPED_TRACE(beforeEntering ? "set before entering" : "set on the stage");
        events.clear();
        VKTestNode* behind = addNode(Vec2(100, 100));
        record(behind, "behind.");
        VKTestNode* front = VKTestNode::create();
        front->setPosition(Vec2(100, 100));
        record(front, "front.");
        if (beforeEntering)
            front->setTouchPriority(5);
        scene->addChild(front);
        if (!beforeEntering)
            front->setTouchPriority(5);

        engine.tap(Vec2(150, 150));
        // A priority set on the stage is dropped rather than stored for later: the getter still
        // answers 0.
        EXPECT_EQ(front->getTouchPriority(), beforeEntering ? 5 : 0);
        // The first event is enough to show who was asked first, whatever the other node does
        // afterwards.
        EXPECT_EQ(events[0], beforeEntering ? "behind.click" : "front.click");
        behind->removeFromParent();
        front->removeFromParent();
    }
}

// Setting or clearing a callback switches the ability itself, and this must take effect at once on
// a node that is already on the stage. The last tap leaves the count at 1 because clearing the
// callback took clicking away.
TEST_F(VKBaseTouch, CallbacksSwitchClickingAndDraggingOnARunningNode)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    engine.tap(Vec2(150, 150));
    EXPECT_FALSE(node->isClickAble());

    node->setOnClick([this](engine::Node*, VKTouchEvent*) { events.push_back("click"); });
    EXPECT_TRUE(node->isClickAble());
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 1);

    node->setOnMoveEnded([](engine::Node*, VKTouchEvent*) {});
    EXPECT_TRUE(node->isMoveAble());
    node->setOnMoveEnded(nullptr);
    EXPECT_FALSE(node->isMoveAble());
    node->setOnClick(nullptr);
    EXPECT_FALSE(node->isClickAble());
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 1);
}

TEST_F(VKBaseTouch, WithoutAutomaticRegistrationListenersAreExplicitAndStay)
{
    engine::Node* plain = engine::Node::create();
    VKTestNode* parent = VKTestNode::create();
    VKTestNode* child = VKTestNode::create();
    VKTestNode* belowPlain = VKTestNode::create();
    parent->addChild(child);
    parent->addChild(plain);
    plain->addChild(belowPlain);
    // The second argument passes the setting down to the children, so the tree is built
    // beforehand. The walk stops at a plain node: the framework node below it keeps its automatic
    // registration.
    parent->setAutoRegisterTouchEventListener(false, true);
    EXPECT_FALSE(parent->isAutoRegisterTouchEventListener());
    EXPECT_FALSE(child->isAutoRegisterTouchEventListener());
    EXPECT_TRUE(belowPlain->isAutoRegisterTouchEventListener());

    parent->setPosition(Vec2(100, 100));
    record(parent);
    scene->addChild(parent);
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 0);

    // Being on the stage was not enough for the tap above; a node without automatic registration
    // needs this call before it receives touches.
    parent->addTouchEventListener(true, false);
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 1);
    // Off the stage and back: the listener is still there.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    scene->addChild(parent);
    parent->release();
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 2);
    // Such a listener outlives leaving the stage, so it stays active until it is removed
    // explicitly.
    parent->removeTouchEventListener();
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(count("click"), 2);
}

// Leaving the stage in mid-touch clears the touch at once, without waiting for a frame, and
// silently: neither the removal nor the later lift gives an event.
TEST_F(VKBaseTouch, LeavingTheStageResetsTheTouch)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    node->retain();
    engine.touchBegan(0, Vec2(150, 150));
    EXPECT_TRUE(node->isTouching());
    node->removeFromParent();
    EXPECT_FALSE(node->isTouching());
    EXPECT_EQ(VKBase::globalMovingTouchId, -1);
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_TRUE(events.empty());
    node->release();
}

TEST_F(VKBaseTouch, PressEffectAndSelection)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    node->shownFile = "play.png";
    node->setNormalFileName("play.png");
    record(node);
    // The suffix goes in front of the extension, so "play.png" becomes "play_sel.png" while
    // pressed or selected.
    node->setSelectedSpriteSuffix("_sel", "", false);
    std::vector<bool> selections;
    node->setOnSelected([&selections](engine::Node*, bool selected) { selections.push_back(selected); });

    engine.touchBegan(0, Vec2(150, 150));
    EXPECT_EQ(node->shownFile, "play_sel.png");
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), engine::Color3B(166, 166, 166));
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_EQ(node->shownFile, "play.png");
    EXPECT_EQ(node->getOpacity(), 255);

    node->setIsSelected(true);
    // The release returns to the look the node had before the press, here the selected one. The
    // tap also leaves the selection callback alone, so the list still holds the single true from
    // setIsSelected.
    engine.tap(Vec2(150, 150));
    EXPECT_EQ(node->shownFile, "play_sel.png");
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(selections, (std::vector<bool>{true}));

    node->setIsSelected(false);
    // An explicit file name takes precedence over the suffix, which is still set.
    node->setSelectedFileName("other.png");
    engine.touchBegan(0, Vec2(150, 150));
    EXPECT_EQ(node->shownFile, "other.png");
    engine.touchEnded(0, Vec2(150, 150));
    EXPECT_EQ(node->shownFile, "play.png");
}

// The pressed look of a click-only node promises a click, so it goes as soon as the click is lost:
// 10 points keep it, 20 take it away. A draggable node keeps the look while it is dragged.
TEST_F(VKBaseTouch, ClickOnlyNodeLosesItsPressedLookWhenTheFingerWanders)
{
    VKTestNode* node = addNode(Vec2(100, 100));
    record(node);
    engine.touchBegan(0, Vec2(150, 150));
    engine.touchMoved(0, Vec2(160, 150));
    EXPECT_EQ(node->getOpacity(), 200);
    engine.touchMoved(0, Vec2(170, 150));
    EXPECT_EQ(node->getOpacity(), 255);
    engine.touchEnded(0, Vec2(170, 150));
}

// Framework children pass the value on to their own children, while a plain child keeps it to
// itself. With cascading on, the children are left at 255 and white, because the engine already
// carries the parent's value down to them.
TEST_F(VKBaseTouch, OpacityAndColourReachChildrenUnlessTheNodeCascades)
{
    for (bool cascades : {false, true})
    {
        SCOPED_TRACE(cascades ? "cascading" : "not cascading");
        VKTestNode* node = addNode(Vec2(100, 100));
        engine::Node* plain = engine::Node::create();
        node->addChild(plain);
        VKTestNode* below = VKTestNode::create();
        plain->addChild(below);
        VKTestNode* framework = VKTestNode::create();
        node->addChild(framework);
        engine::Node* plainBelowFramework = engine::Node::create();
        framework->addChild(plainBelowFramework);
        node->setCascadeOpacityEnabled(cascades);
        node->setCascadeColorEnabled(cascades);

        node->setOpacityAndChildren(90);
        node->setColorAndChildren(engine::Color3B(1, 2, 3));
        const uint8_t expected = cascades ? 255 : 90;
        EXPECT_EQ(node->getOpacity(), 90);
        EXPECT_EQ(plain->getOpacity(), expected);
        EXPECT_EQ(framework->getOpacity(), expected);
        EXPECT_EQ(plainBelowFramework->getOpacity(), expected);
        // A plain child is set with its own setter, which does not go further down.
        EXPECT_EQ(below->getOpacity(), 255);
        EXPECT_EQ(plainBelowFramework->getColor(), cascades ? engine::Color3B::WHITE : engine::Color3B(1, 2, 3));
        node->removeFromParent();
    }
}

// --- Two fingers

class VKBaseTwoFingers : public VKBaseTouch
{
protected:
    // A node under both fingers whatever its scale and rotation; the first finger rests at (100, 300).
    VKTestNode* addWideNode()
    {
        // The touch area is given in world coordinates, so scaling or turning the node in
        // mid-gesture cannot move it away from the fingers.
        const engine::Size window(engine::Director::kDesignWidth, engine::Director::kDesignHeight);
        VKTestNode* node = addNode(Vec2(0, 0), window);
        node->setCustomizeTouchRect(engine::Rect(Vec2(0, 0), window), false);
        record(node);
        return node;
    }
    // Finger 0 must go down first: it is the one that claims the node, and finger 1 then joins as
    // the second.
    void secondFingerDown(const Vec2& at)
    {
        engine.touchBegan(0, first);
        engine.touchBegan(1, at);
    }
    const Vec2 first{100, 300};
};

// A change of half the window in finger distance changes the factor by 1, so growing by that much
// doubles 0.6 to 1.2. At 1.5 the result of 3.0 is cut to 2.0. Shrinking by as much gives a factor
// of 0, which is raised to 0.5. The limits apply to the size, and a negative sign survives even
// the factor of 0.
TEST_F(VKBaseTwoFingers, ZoomFactorFollowsTheFingerDistanceAndClamps)
{
    const float halfWindow = engine::Director::kDesignWidth / 2.0f;
    struct Case
    {
        const char* label;
        float scaleX;
        float scaleY;
        float grow;
        float expectedX;
        float expectedY;
    };
    const Case cases[] = {
        {"half the window doubles", 0.6f, 0.6f, halfWindow, 1.2f, 1.2f},
        {"clamped at the largest scale", 1.5f, 1.5f, halfWindow, 2.0f, 2.0f},
        {"a mirrored node stays mirrored", -0.6f, 0.6f, halfWindow, -1.2f, 1.2f},
        {"a fast pinch ends at the smallest scale", -1.0f, 1.0f, -halfWindow, -0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKTestNode* node = addWideNode();
        node->setZoomAble(true, false);
        node->setScale(c.scaleX, c.scaleY);
        // A pinch starts further out, so that both directions keep the fingers at least 200 points
        // apart.
        const float start = c.grow > 0 ? 200.0f : 200.0f + halfWindow;
        secondFingerDown(first + Vec2(start, 0));
        // A move without a change of place, because the first move with two fingers just records
        // the distance. Growth is counted from the next one.
        engine.touchMoved(1, first + Vec2(start, 0));
        engine.touchMoved(1, first + Vec2(start + c.grow, 0));
        EXPECT_NEAR(node->getScaleX(), c.expectedX, 1e-4f);
        EXPECT_NEAR(node->getScaleY(), c.expectedY, 1e-4f);
        engine.touchEnded(1, first);
        engine.touchEnded(0, first);
        // A second finger takes the click away.
        EXPECT_EQ(count("click"), 0);
        node->removeFromParent();
    }
}

// Finger angles run counter-clockwise and the node's rotation clockwise, so going from 30 to 10
// degrees adds 20: 350 becomes 370, which wraps to 10. Going from 260 to 280 takes 20 away, from
// 40 down to 20. Passing 180 or 270 must not make the angle jump.
TEST_F(VKBaseTwoFingers, RotationFollowsTheFingersAndWraps)
{
    struct Case
    {
        const char* label;
        float rotation;
        std::vector<float> angles;
        float expected;
    };
    const Case cases[] = {
        {"350 turned 20 more is 10", 350.0f, {30.0f, 10.0f}, 10.0f},
        {"through the straight left direction", 0.0f, {200.0f, 180.0f}, 20.0f},
        {"through the straight down direction", 40.0f, {260.0f, 270.0f, 280.0f}, 20.0f},
        {"the first angle only measures", 90.0f, {45.0f}, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKTestNode* node = addWideNode();
        node->setRotateAble(true, false);
        node->setRotation(c.rotation);
        // Straight directions come out exact (dx or dy exactly 0), where a plain arctangent goes wrong.
        auto at = [this](float degrees) {
            const double radians = degrees / 57.295779513082323;
            // The cosine of 270 degrees comes out as a tiny number instead of 0, so values this
            // small are set to exactly 0 to hit the straight directions.
            auto snap = [](double v) { return std::fabs(v) < 1e-9 ? 0.0f : static_cast<float>(v); };
            return first + Vec2(snap(std::cos(radians)), snap(std::sin(radians))) * 90.0f;
        };
        secondFingerDown(at(c.angles.front()));
        // The first move only measures the distance.
        engine.touchMoved(1, at(c.angles.front()));
        // The loop starts with the first angle again, since that move records the starting angle.
        // A case with a single angle therefore leaves the rotation as it was.
        for (float angle : c.angles)
            engine.touchMoved(1, at(angle));
        EXPECT_NEAR(node->getRotation(), c.expected, 1e-3f);
        engine.touchEnded(1, first);
        engine.touchEnded(0, first);
        node->removeFromParent();
    }
}

TEST_F(VKBaseTwoFingers, FingersOnOnePointLeaveTheRotation)
{
    VKTestNode* node = addWideNode();
    node->setRotateAble(true, false);
    node->setRotation(30.0f);
    secondFingerDown(first + Vec2(50, 50));
    engine.touchMoved(1, first + Vec2(50, 50));
    engine.touchMoved(1, first + Vec2(50, 50));
    // Both fingers now share one point, so there is no direction between them to take an angle
    // from. A NaN here would stay in the rotation for good; returning to the old point must give
    // the old 30 degrees.
    engine.touchMoved(1, first);
    engine.touchMoved(1, first + Vec2(50, 50));
    EXPECT_FALSE(std::isnan(node->getRotation()));
    EXPECT_NEAR(node->getRotation(), 30.0f, 1e-3f);
}

TEST_F(VKBaseTwoFingers, LiftingTheSecondFingerResumesDraggingWithoutAClick)
{
    VKTestNode* node = addWideNode();
    recordDrag(node);
    node->setZoomAble(true, false);
    secondFingerDown(Vec2(500, 300));
    // With two fingers down the first one no longer drags. The distance shrinks from 400 to 370,
    // but as the first two-finger move it is just measured, so the scale stays exactly 1.
    engine.touchMoved(0, first + Vec2(30, 0));
    EXPECT_EQ(count("moving"), 0);
    engine.touchEnded(1, Vec2(500, 300));
    engine.touchMoved(0, first + Vec2(40, 0));
    EXPECT_EQ(count("moving"), 1);
    // No further second finger is taken during this touch.
    engine.touchBegan(1, Vec2(600, 300));
    // This would spread the fingers by 600 points and zoom the node if the new finger had been
    // taken.
    engine.touchMoved(1, Vec2(1200, 300));
    EXPECT_EQ(node->getScale(), 1.0f);
    engine.touchEnded(1, Vec2(1200, 300));
    engine.touchEnded(0, first + Vec2(40, 0));
    EXPECT_EQ(count("click"), 0);
    EXPECT_EQ(count("moveEnded"), 1);
}

TEST_F(VKBaseTwoFingers, AnchorMovesToTheFingersWithoutMovingTheNode)
{
    VKTestNode* node = addNode(Vec2(100, 100), engine::Size(400, 400));
    record(node);
    // The second argument asks for the anchor to move between the fingers; the zoom and rotation
    // tests above pass false to keep it fixed.
    node->setZoomAble(true, true);
    const engine::Rect before = node->getContentRectInWorld();
    engine.touchBegan(0, Vec2(200, 200));
    engine.touchBegan(1, Vec2(300, 400));
    // The middle of the fingers is (250, 300), which is (150, 200) from the node's corner. Divided
    // by the size of 400 this gives (0.375, 0.5).
    EXPECT_NEAR(node->getAnchorPoint().x, 0.375f, 1e-5f);
    EXPECT_NEAR(node->getAnchorPoint().y, 0.5f, 1e-5f);
    // The position moves with the anchor to make up for it: 250 - 0.375 * 400 is again 100, so the
    // node does not jump on the screen.
    EXPECT_NEAR(node->getPosition().x, 250.0f, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, 300.0f, 1e-3f);
    const engine::Rect after = node->getContentRectInWorld();
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-3f);
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3f);
}

TEST_F(VKBaseTwoFingers, ZeroSizeNodeKeepsItsAnchor)
{
    VKTestNode* node = addNode(Vec2(100, 100), engine::Size(0, 0));
    record(node);
    const engine::Size window(engine::Director::kDesignWidth, engine::Director::kDesignHeight);
    // A node without size has no content rectangle to hit, so the window-sized area is what lets
    // the fingers reach it. The new anchor would need a division by the size, so anchor and
    // position must stay as they are.
    node->setCustomizeTouchRect(engine::Rect(Vec2(0, 0), window), false);
    node->setZoomAble(true, true);
    engine.touchBegan(0, Vec2(200, 200));
    engine.touchBegan(1, Vec2(300, 400));
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST(VKBase, ConvertToVKBaseAnswersOnlyFrameworkNodes)
{
    // This test does not use the fixture, so it needs its own engine, set up before any node is
    // created.
    engine::TestEngine engine;
    VKTestNode* node = VKTestNode::create(engine::Size(10, 10), VKBase::kInstanceLayer);
    // The casts select the VKBase part of the node before comparing, because the two base parts of
    // one object may have different addresses. Null and plain nodes both give null, so callers can
    // test the result instead of the type.
    EXPECT_EQ(VKBase::convertToVKBase(node), static_cast<VKBase*>(node));
    EXPECT_EQ(VKBase::convertToVKBase(nullptr), nullptr);
    EXPECT_EQ(VKBase::convertToVKBase(engine::Node::create()), nullptr);
    EXPECT_EQ(VKBase::nodeVKInstanceType(node), VKBase::kInstanceLayer);
    EXPECT_EQ(VKBase::nodeVKInstanceType(engine::Node::create()), VKBase::kInstanceNone);
    EXPECT_EQ(node->nodeInstance(), static_cast<engine::Node*>(node));
}

} // namespace
