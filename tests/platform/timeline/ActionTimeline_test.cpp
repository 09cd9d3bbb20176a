/*
 * Drives a keyframe action by hand and, at the end, under a running scene. A play sets a frame
 * range and shows its first frame at once; each step then adds time, derives the frame, moves the
 * bound nodes and reports the last frame through a callback. Reaching the end and stopping are
 * separate events, usually one step apart, and much of the file pins down that order. The rest
 * covers binding timelines to nodes by tag, cloning, refused arguments, and callbacks that replay,
 * release or remove what is being stepped.
 */
#include "platform/timeline/ActionTimeline.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/PositionFrame.h"
#include "platform/timeline/NodeTimeline.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

// At speed 1 a step of this length moves a timeline on by exactly one frame.
constexpr float kDt = TestEngine::kFrameDt;

// A timeline action stepped by hand, with a last-frame callback that counts.
class ActionTimelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_action = ActionTimeline::create();
        // The fixture holds its own reference, so the action survives engine steps that let go of
        // unretained objects; TearDown gives it back.
        m_action->retain();
        // The duration is the end for plays that name none. It does not cap explicit ranges: a
        // later test plays 0..3600 with it still at 60.
        m_action->setDuration(60);
        m_action->setLastFrameCallFunc([this] { ++m_lastFrameCalls; });
    }
    // Runs before the members are destroyed, so the action is released while m_engine still
    // exists.
    void TearDown() override { m_action->release(); }

    // After each step: the frame, "*" when the last-frame callback came in that step, "." when not playing.
    std::string trace(int steps, float dt = kDt)
    {
        std::string text;
        for (int i = 0; i < steps; ++i)
        {
            // Comparing counts, not resetting them, lets a test read the total afterwards. Two
            // calls within one step would still print one star.
            const int callsBefore = m_lastFrameCalls;
            m_action->step(dt);
            text += (text.empty() ? "" : " ") + std::to_string(m_action->getCurrentFrame());
            if (m_lastFrameCalls != callsBefore)
                text += "*";
            if (!m_action->isPlaying())
                text += ".";
        }
        return text;
    }

    // A position timeline on a fresh node, tagged and bound: keyframes at 0 (x 0) and 10 (x 100).
    Node* addMovingNode(int actionTag)
    {
        Node* node = Node::create();
        ActionTimeline::setNodeActionTag(node, actionTag);
        NodeTimeline* timeline = NodeTimeline::create();
        timeline->setActionTag(actionTag);
        for (int index : {0, 10})
        {
            PositionFrame* frame = PositionFrame::create();
            frame->setFrameIndex(index);
            // x is ten times the frame index, so between the keyframes frame 3 means x 30.
            frame->setPosition(Vec2(index * 10.0f, 0.0f));
            timeline->addFrame(frame);
        }
        m_action->addTimeline(timeline);
        // Binds directly, in place of the search by tag that startWithTarget makes.
        timeline->setNode(node);
        return node;
    }

    TestEngine m_engine;
    ActionTimeline* m_action = nullptr;
    int m_lastFrameCalls = 0;
};

TEST_F(ActionTimelineTest, SteppingTable)
{
    struct Case
    {
        const char* label;
        int start;
        int end;
        int current;
        bool loop;
        float speed;
        float dt;
        int steps;
        // The first entry is the frame after the first step, not the starting frame. Landing on
        // the end calls back and keeps playing; the next step stops, or for a loop returns to the
        // start. A step that jumps past the end is held at it, and without a loop it calls back
        // and stops together: at speed 2 in 0..3, time goes 2, then 4, which prints "3*.".
        const char* expected;
    };
    const Case cases[] = {
        {"speed 1 stops the step after its end", 0, 3, 0, false, 1.0f, kDt, 5, "1 2 3* 3. 3."},
        {"half speed shows each frame twice", 0, 3, 0, false, 0.5f, kDt, 7, "0 1 1 2 2 3* 3."},
        {"quarter frames call back once", 0, 2, 0, false, 1.0f, kDt / 4.0f, 10, "0 0 0 1 1 1 1 2* 2. 2."},
        {"double speed jumping past the end stops at once", 0, 3, 0, false, 2.0f, kDt, 3, "2 3*. 3."},
        {"a later range", 5, 7, 5, false, 1.0f, kDt, 3, "6 7* 7."},
        {"from a current frame", 0, 10, 8, false, 1.0f, kDt, 3, "9 10* 10."},
        {"one frame", 4, 4, 4, false, 1.0f, kDt, 2, "4*. 4."},
        {"a loop starts again on the step after its end", 0, 2, 0, true, 1.0f, kDt, 7, "1 2* 0 1 2* 0 1"},
        {"a loop jumping past its end", 0, 2, 0, true, 3.0f, kDt, 4, "2* 0 2* 0"},
        {"a one-frame loop calls back every pass", 4, 4, 4, true, 1.0f, kDt, 3, "4* 4* 4*"},
        {"speed 0 holds", 0, 3, 1, false, 0.0f, kDt, 3, "1 1 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // One action serves all rows, so a row also shows that a new play clears what the last one
        // left, be it a stop or a running loop.
        m_lastFrameCalls = 0;
        m_action->setTimeSpeed(c.speed);
        m_action->gotoFrameAndPlay(c.start, c.end, c.current, c.loop);
        EXPECT_EQ(m_action->getCurrentFrame(), c.current);
        EXPECT_EQ(trace(c.steps, c.dt), c.expected);
    }
}

TEST_F(ActionTimelineTest, StepsReachTheirFrameExactly)
{
    struct Case
    {
        const char* label;
        float speed;
        int end;
        // The end divided by the speed: 30 / 2 = 15, 30 / 0.5 = 60.
        int stepsToLastFrame;
    };
    // A range 0..30 lasts 0.5 s at speed 1 and 0.25 s at speed 2.
    const Case cases[] = {
        {"0..30 at speed 1", 1.0f, 30, 30},
        {"0..30 at speed 2", 2.0f, 30, 15},
        {"0..30 at half speed", 0.5f, 30, 60},
        {"a long range", 1.0f, 3600, 3600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_lastFrameCalls = 0;
        m_action->setTimeSpeed(c.speed);
        m_action->gotoFrameAndPlay(0, c.end, false);
        int steps = 0;
        // The bound ends the loop if the callback never comes.
        while (m_lastFrameCalls == 0 && steps < 2 * c.stepsToLastFrame)
        {
            m_action->step(kDt);
            ++steps;
            // The cast rounds down, so step 3 at half speed must show frame 1. Checking every step
            // up to 3600 catches a time that drifts just under a frame boundary, which would show
            // the frame before.
            ASSERT_EQ(m_action->getCurrentFrame(), static_cast<int>(steps * c.speed)) << "step " << steps;
        }
        EXPECT_EQ(steps, c.stepsToLastFrame);
        // The end was reached exactly, so it takes one more step to stop.
        m_action->step(kDt);
        EXPECT_FALSE(m_action->isPlaying());
        // A finished test compares the time against the end in float; a stopped play meets it exactly.
        EXPECT_EQ(m_action->getTime(), m_action->getEndFrame() * ActionTimeline::kFrameInterval);
        EXPECT_EQ(m_lastFrameCalls, 1);
    }
}

TEST_F(ActionTimelineTest, PlayShowsItsFirstFrameAtOnce)
{
    Node* node = addMovingNode(3);
    m_action->gotoFrameAndPlay(5, 10, false);
    // No step has run yet: the play itself moved the node to frame 5.
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(m_action->getTime(), 5 * ActionTimeline::kFrameInterval);
    m_action->gotoFrameAndPause(2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);
    EXPECT_FALSE(m_action->isPlaying());
    // The steps matter here, not the text: a paused action ignores them.
    trace(3);
    EXPECT_EQ(m_action->getCurrentFrame(), 2);
    EXPECT_EQ(m_lastFrameCalls, 0);
}

TEST_F(ActionTimelineTest, PauseAndResumeKeepTheFrame)
{
    Node* node = addMovingNode(3);
    m_action->gotoFrameAndPlay(0, 10, false);
    trace(3);
    m_action->pause();
    EXPECT_FALSE(m_action->isPlaying());
    EXPECT_EQ(trace(4), "3. 3. 3. 3.");
    // Four steps while paused moved nothing, and the resumed play goes on from 3 to 4.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    m_action->resume();
    EXPECT_EQ(trace(1), "4");
    EXPECT_FLOAT_EQ(node->getPositionX(), 40.0f);

    // Paused at once after the play starts, as a hint animation waits for its cue.
    m_action->play("", true);
    m_action->gotoFrameAndPlay(0, 10, true);
    m_action->pause();
    trace(2);
    m_action->resume();
    // The two steps taken while paused use up no time; otherwise this would read 3.
    EXPECT_EQ(trace(1), "1");
}

TEST_F(ActionTimelineTest, ResumeWithoutAPausedPlayDoesNothing)
{
    m_action->resume();
    EXPECT_FALSE(m_action->isPlaying());
    m_action->gotoFrameAndPlay(0, 1, false);
    // Two steps finish this play: the first reaches frame 1 and calls back, the second stops.
    trace(2);
    // Pausing a play that has already stopped must not leave something for resume to start.
    m_action->pause();
    m_action->resume();
    EXPECT_EQ(trace(2), "1. 1.");
    m_action->gotoFrameAndPlay(0, 5, false);
    m_action->pause();
    // A jump to a still frame discards the paused play, so the resume below finds nothing.
    m_action->gotoFrameAndPause(2);
    m_action->resume();
    EXPECT_FALSE(m_action->isPlaying());
    // The one call comes from the 0..1 play that ran to its end.
    EXPECT_EQ(m_lastFrameCalls, 1);
}

TEST_F(ActionTimelineTest, NamedRanges)
{
    EXPECT_TRUE(m_action->addAnimationInfo({"show", 0, 30}));
    // Ranges may overlap; what is refused below is a name already taken, an end before its start
    // and a negative start.
    EXPECT_TRUE(m_action->addAnimationInfo({"a", 20, 40}));
    EXPECT_FALSE(m_action->addAnimationInfo({"show", 5, 6}));
    EXPECT_FALSE(m_action->addAnimationInfo({"bad", 7, 6}));
    EXPECT_FALSE(m_action->addAnimationInfo({"negative", -1, 6}));
    ASSERT_EQ(m_action->getAnimationInfos().size(), 2u);
    ASSERT_NE(m_action->getAnimationInfo("show"), nullptr);
    // The refused second "show" did not replace the first.
    EXPECT_EQ(m_action->getAnimationInfo("show")->endIndex, 30);
    EXPECT_TRUE(m_action->isAnimationInfoExists("a"));
    EXPECT_FALSE(m_action->isAnimationInfoExists("A"));
    EXPECT_EQ(m_engine.countLogLines("ActionTimeline::addAnimationInfo"), 3);

    m_action->play("a", false);
    EXPECT_EQ(m_action->getStartFrame(), 20);
    EXPECT_EQ(m_action->getEndFrame(), 40);
    EXPECT_EQ(m_action->getCurrentFrame(), 20);
    EXPECT_FALSE(m_action->isLooping());
    m_action->play("show", true);
    EXPECT_EQ(m_action->getCurrentFrame(), 0);
    EXPECT_TRUE(m_action->isLooping());
}

TEST_F(ActionTimelineTest, MissingNameCallsBackOnTheNextStepAndMovesNothing)
{
    Node* node = addMovingNode(3);
    m_action->gotoFrameAndPause(5);
    // Code that waits for the last frame would hang if a wrong name did nothing, so the play
    // counts as running for one step, calls back and stops, although a loop was asked for.
    m_action->play("nope", true);
    EXPECT_TRUE(m_engine.hasLogLine("ActionTimeline::play: nope is not an animation"));
    EXPECT_TRUE(m_action->isPlaying());
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_EQ(trace(3), "5*. 5. 5.");
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_EQ(m_action->getTime(), m_action->getEndFrame() * ActionTimeline::kFrameInterval);
}

TEST_F(ActionTimelineTest, RefusalsChangeNothing)
{
    m_action->setTimeSpeed(2.0f);
    // Sets values that differ from the defaults of a play, so that a refused call which changed
    // something would show below.
    m_action->gotoFrameAndPlay(2, 8, 4, true);
    m_action->setDuration(-1);
    m_action->setTimeSpeed(-1.0f);
    m_action->gotoFrameAndPlay(-1, 8, false);
    m_action->gotoFrameAndPlay(5, 4, false);
    // The current frame must lie within the range: 9 is past its end, and 1 in the next call is
    // before its start.
    m_action->gotoFrameAndPlay(2, 8, 9, false);
    m_action->gotoFrameAndPlay(2, 8, 1, false);
    m_action->gotoFrameAndPause(-3);
    EXPECT_EQ(m_action->getDuration(), 60);
    EXPECT_EQ(m_action->getTimeSpeed(), 2.0f);
    EXPECT_EQ(m_action->getStartFrame(), 2);
    EXPECT_EQ(m_action->getEndFrame(), 8);
    EXPECT_EQ(m_action->getCurrentFrame(), 4);
    EXPECT_TRUE(m_action->isLooping());
    EXPECT_TRUE(m_action->isPlaying());
    // One line for each of the seven refused calls.
    EXPECT_EQ(m_engine.countLogLines("ActionTimeline::"), 7);
}

TEST_F(ActionTimelineTest, WholeDurationPlay)
{
    m_action->setDuration(3);
    // The short form takes a start and the loop flag and plays to the duration.
    m_action->gotoFrameAndPlay(1, false);
    EXPECT_EQ(m_action->getEndFrame(), 3);
    EXPECT_EQ(trace(3), "2 3* 3.");
}

TEST_F(ActionTimelineTest, LastFrameCallbackMayReplay)
{
    m_action->setLastFrameCallFunc([this] {
        if (++m_lastFrameCalls == 1)
            m_action->gotoFrameAndPlay(0, 2, false);
    });
    m_action->gotoFrameAndPlay(0, 1, false);
    // The first step reaches frame 1, but the callback has already jumped back to 0 when the frame
    // is read, hence "0*". The second call replays nothing, so the 0..2 play ends as usual.
    EXPECT_EQ(trace(5), "0* 1 2* 2. 2.");

    // A jump past the end stops the play before the callback, which may then start another.
    m_lastFrameCalls = 0;
    m_action->setTimeSpeed(5.0f);
    m_action->gotoFrameAndPlay(0, 1, false);
    // At speed 5 the step lands far beyond frame 1. Were the stop made after the callback, it
    // would end the new play as well.
    EXPECT_EQ(trace(1), "0*");
    EXPECT_TRUE(m_action->isPlaying());
}

TEST_F(ActionTimelineTest, LastFrameCallbackMayReleaseTheAction)
{
    ActionTimeline* action = ActionTimeline::create();
    action->retain();
    bool called = false;
    // The callback clears itself while it runs and then still reads its captured action, so step()
    // has to keep the function alive until it returns and must not rely on the reference dropped
    // here.
    action->setLastFrameCallFunc([action, &called] {
        called = true;
        action->clearLastFrameCallFunc();
        action->release();
    });
    // A range of one frame calls back on the first step.
    action->gotoFrameAndPlay(0, 0, false);
    action->step(kDt);
    EXPECT_TRUE(called);
}

TEST_F(ActionTimelineTest, StartBindsDescendantsByActionTag)
{
    struct Binding
    {
        int tag;
        Node* expected;
    };
    Node* root = Node::create();
    ActionTimeline::setNodeActionTag(root, 1);
    Node* first = Node::create();
    Node* inner = Node::create();
    Node* second = Node::create();
    Node* large = Node::create();
    Node* negative = Node::create();
    // The tree is visited in the order first, inner, second, large, negative, so second overrides
    // first for tag 5.
    root->addChild(first);
    first->addChild(inner);
    root->addChild(second);
    root->addChild(large);
    root->addChild(negative);
    ActionTimeline::setNodeActionTag(first, 5);
    ActionTimeline::setNodeActionTag(inner, 7);
    ActionTimeline::setNodeActionTag(second, 5);
    ActionTimeline::setNodeActionTag(large, (1 << 24) + 1);
    ActionTimeline::setNodeActionTag(negative, -123456789);
    EXPECT_EQ(ActionTimeline::getNodeActionTag(negative), -123456789);
    EXPECT_EQ(ActionTimeline::getNodeActionTag(nullptr), 0);

    Node* stale = Node::create();
    const Binding bindings[] = {
        {1, nullptr},                 // the target itself is not a descendant
        {5, second},                  // the last visited of two nodes with one tag
        {5, second},                  // every timeline of a tag
        {7, inner},                   // children after their parent
        {(1 << 24) + 1, large},       // a tag a float would merge with its neighbour
        {(1 << 24), nullptr},         // that neighbour
        {-123456789, negative},
        {9, nullptr},                 // a binding from an earlier start is dropped
    };
    for (const Binding& binding : bindings)
    {
        NodeTimeline* timeline = NodeTimeline::create();
        timeline->setActionTag(binding.tag);
        m_action->addTimeline(timeline);
        if (binding.tag == 9)
            timeline->setNode(stale);
    }
    m_action->startWithTarget(root);
    EXPECT_EQ(m_action->getTarget(), root);
    const auto& timelines = m_action->getTimelines();
    ASSERT_EQ(timelines.size(), 8u);
    // Starting leaves the timelines sorted by tag; equal neighbours are allowed, since tag 5
    // occurs twice.
    for (size_t i = 1; i < timelines.size(); ++i)
        EXPECT_LE(timelines[i - 1]->getActionTag(), timelines[i]->getActionTag());
    // Sorting has changed the order, so timelines are matched by tag and not by index.
    for (const Binding& binding : bindings)
    {
        SCOPED_TRACE(binding.tag);
        for (NodeTimeline* timeline : timelines)
        {
            if (timeline->getActionTag() == binding.tag)
            {
                EXPECT_EQ(timeline->getNode(), binding.expected);
            }
        }
    }
}

TEST_F(ActionTimelineTest, TimelinesAddedOnceAndRemoved)
{
    NodeTimeline* timeline = NodeTimeline::create();
    m_action->addTimeline(timeline);
    m_action->addTimeline(timeline);
    m_action->addTimeline(nullptr);
    EXPECT_EQ(m_action->getTimelines().size(), 1u);
    EXPECT_EQ(timeline->getActionTimeline(), m_action);
    // The repeated timeline and the null one are each refused with a line.
    EXPECT_EQ(m_engine.countLogLines("ActionTimeline::addTimeline: refused"), 2);
    // Removal drops the action's reference, and the timeline is still needed for the checks after
    // it.
    timeline->retain();
    m_action->removeTimeline(timeline);
    // Removing it a second time does nothing.
    m_action->removeTimeline(timeline);
    EXPECT_TRUE(m_action->getTimelines().empty());
    EXPECT_EQ(timeline->getActionTimeline(), nullptr);
    timeline->release();
}

TEST_F(ActionTimelineTest, CloneIsIndependent)
{
    Node* node = addMovingNode(3);
    m_action->setTimeSpeed(2.0f);
    m_action->addAnimationInfo({"show", 0, 30});
    m_action->setTag(32019);
    m_action->gotoFrameAndPlay(0, 10, true);

    ActionTimeline* copy = m_action->clone();
    EXPECT_EQ(copy->getDuration(), 60);
    EXPECT_EQ(copy->getTimeSpeed(), 2.0f);
    ASSERT_NE(copy->getAnimationInfo("show"), nullptr);
    EXPECT_EQ(copy->getAnimationInfo("show")->endIndex, 30);
    // The tag, the running play and the node binding are not copied, so a clone has to be started
    // on a target of its own.
    EXPECT_EQ(copy->getTag(), Action::kInvalidTag);
    EXPECT_FALSE(copy->isPlaying());
    ASSERT_EQ(copy->getTimelines().size(), 1u);
    NodeTimeline* copied = copy->getTimelines()[0];
    EXPECT_NE(copied, m_action->getTimelines()[0]);
    EXPECT_EQ(copied->getActionTag(), 3);
    EXPECT_EQ(copied->getNode(), nullptr);
    ASSERT_EQ(copied->getFrames().size(), 2u);

    // Edits of the clone stay in the clone.
    static_cast<PositionFrame*>(copied->getFrames()[1])->setPosition(Vec2(500.0f, 0.0f));
    copied->removeFrame(copied->getFrames()[0]);
    copy->addAnimationInfo({"extra", 1, 2});
    EXPECT_EQ(m_action->getTimelines()[0]->getFrames().size(), 2u);
    EXPECT_FALSE(m_action->isAnimationInfoExists("extra"));
    m_action->gotoFrameAndPause(10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);

    // The callbacks stay with the original.
    copy->gotoFrameAndPlay(0, 0, false);
    copy->step(kDt);
    EXPECT_EQ(m_lastFrameCalls, 0);
    copy->removeTimeline(copied);
    EXPECT_EQ(m_action->getTimelines().size(), 1u);
}

TEST_F(ActionTimelineTest, DestroyedNodeIsSkipped)
{
    Node* node = addMovingNode(3);
    node->retain();
    m_action->gotoFrameAndPlay(0, 10, false);
    // The timeline holds no reference to its node, so after this release and the engine step the
    // node is gone and the binding reads null.
    node->release();
    m_engine.step();
    EXPECT_EQ(m_action->getTimelines()[0]->getNode(), nullptr);
    // The engine step did not advance the action, which no node is running, so stepping by hand
    // starts at 1.
    EXPECT_EQ(trace(2), "1 2");
}

// The layout side's finished test: done once a play has stopped at its end.
class FinishingTimeline : public ActionTimeline
{
public:
    static FinishingTimeline* create() { return autoreleaseIfInitialised(new FinishingTimeline(), true); }
    // Both halves are needed: a play paused midway is not playing either, but its time is short of
    // the end.
    bool isDone() const override { return !isPlaying() && getTime() >= getEndFrame() * kFrameInterval; }
};

TEST(ActionTimelineRun, RunsUnderTheActionManager)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* root = Node::create();
    Node* child = Node::create();
    ActionTimeline::setNodeActionTag(child, 4);
    root->addChild(child);
    scene->addChild(root);

    ActionTimeline* timeline = FinishingTimeline::create();
    NodeTimeline* moving = NodeTimeline::create();
    moving->setActionTag(4);
    PositionFrame* frame = PositionFrame::create();
    frame->setPosition(Vec2(7.0f, 8.0f));
    moving->addFrame(frame);
    timeline->addTimeline(moving);
    // FinishingTimeline does not override clone(), so the copy is a plain ActionTimeline without
    // the finished test.
    ActionTimeline* forever = timeline->clone();

    int calls = 0;
    timeline->setTag(32019);
    root->runAction(timeline);
    timeline->setLastFrameCallFunc([&calls] { ++calls; });
    // The play comes after runAction, which binds the child by its tag; only then can the first
    // frame show on it at once.
    timeline->gotoFrameAndPlay(0, 2, false);
    EXPECT_EQ(child->getPosition(), Vec2(7.0f, 8.0f));
    root->runAction(forever);
    forever->gotoFrameAndPlay(0, 2, false);

    // Frame 2 is reached and called back, but the action is still playing and therefore still on
    // the node.
    engine.step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(root->getActionByTag(32019), nullptr);
    // The third step stops the play, isDone() turns true and the action is removed.
    engine.step();
    EXPECT_EQ(root->getActionByTag(32019), nullptr);
    // The engine's own timeline never finishes by itself.
    engine.step(10);
    // What remains is the clone, still on the node though its play ended long ago.
    EXPECT_EQ(root->getNumberOfRunningActions(), 1);
    EXPECT_EQ(calls, 1);
}

TEST(ActionTimelineRun, LastFrameCallbackMayRemoveTheTarget)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* root = Node::create();
    scene->addChild(root);
    ActionTimeline* timeline = ActionTimeline::create();
    root->runAction(timeline);
    // The callback detaches the node, and with it the running action, in the middle of that
    // action's own step.
    timeline->setLastFrameCallFunc([root] { root->removeFromParent(); });
    // With a loop the play would go on, so the steps after the first show that nothing still
    // reaches for the removed node.
    timeline->gotoFrameAndPlay(0, 1, true);
    engine.step(3);
    EXPECT_TRUE(scene->getChildren().empty());
}

} // namespace
} // namespace engine
