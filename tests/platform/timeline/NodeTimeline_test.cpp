/*
 * Checks how a timeline picks the keyframe for a frame number, and when it enters that keyframe or
 * just applies it. The tests drive a timeline directly, without an action, and compare a text log
 * that recording keyframes write from their enter and apply hooks. The timeline remembers its
 * current keyframe between steps, so what a step logs depends on the steps before it. The
 * remaining tests cover easing on a real node, ownership of keyframes and cloning.
 */
#include "platform/timeline/NodeTimeline.h"

#include "platform/scene/Node.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/PositionFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

// Records "enter <index>@<frame>" and "apply <index>:<progress>" of every keyframe in one log.
class RecordingFrame : public Keyframe
{
public:
    // The log is a bare pointer shared with clones, so the string must outlive the keyframes.
    static RecordingFrame* create(int index, std::string* log)
    {
        RecordingFrame* frame = autoreleaseIfInitialised(new RecordingFrame(), true);
        frame->setFrameIndex(index);
        frame->m_log = log;
        return frame;
    }
    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override
    {
        *m_log += " enter " + std::to_string(getFrameIndex()) + "@" + std::to_string(currentFrameIndex);
        // A null next keyframe marks this one as the last; with nothing to move towards, its
        // progress stays at 0.
        if (!nextFrame)
            *m_log += " last";
    }
    RecordingFrame* clone() const override { return create(getFrameIndex(), m_log); }

protected:
    // std::to_string prints six decimals; the first four characters turn 0.250000 into 0.25.
    void onApply(float easedProgress) override
    {
        *m_log += " apply " + std::to_string(getFrameIndex()) + ":" + std::to_string(easedProgress).substr(0, 4);
    }

private:
    std::string* m_log = nullptr;
};

class NodeTimelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_node = Node::create();
        m_timeline = NodeTimeline::create();
        m_timeline->setNode(m_node);
    }

    // What the steps to each frame logged.
    std::string stepTo(std::initializer_list<int> frames)
    {
        // Cleared so that the result holds just this call's entries. The timeline itself is not
        // reset: its current keyframe carries over from the call before.
        m_log.clear();
        for (int frame : frames)
            m_timeline->stepToFrame(frame);
        return m_log;
    }

    TestEngine m_engine;
    Node* m_node = nullptr;
    NodeTimeline* m_timeline = nullptr;
    std::string m_log;
};

TEST_F(NodeTimelineTest, KeyframesSortOnInsertion)
{
    for (int index : {10, 0, 5, 5})
        m_timeline->addFrame(RecordingFrame::create(index, &m_log));
    // After sorting, index 2 holds the later of the two keyframes at 5, the one that should be
    // current after stepping to 5.
    Keyframe* second = m_timeline->getFrames()[2];
    std::string order;
    for (Keyframe* frame : m_timeline->getFrames())
        order += std::to_string(frame->getFrameIndex()) + " ";
    EXPECT_EQ(order, "0 5 5 10 ");
    // Of two keyframes at one index, the one added later is the one stepped into.
    EXPECT_EQ(stepTo({5}), " enter 5@5 apply 5:0.00");
    // The two keyframes at 5 log the same text, so the removal is what tells them apart: a fresh
    // "enter" shows that the removed one was current and that the other takes its place.
    m_timeline->removeFrame(second);
    EXPECT_EQ(stepTo({5}), " enter 5@5 apply 5:0.00");
}

// The cases share one timeline and run in order, each starting from the keyframe the last one left
// current. Progress is measured between neighbours: frame 3 between 2 and 6 is 1/4 = 0.25, and
// frame 7 between 6 and 8 is 1/2 = 0.50.
TEST_F(NodeTimelineTest, EnteringRules)
{
    for (int index : {2, 6, 8})
        m_timeline->addFrame(RecordingFrame::create(index, &m_log));
    struct Case
    {
        const char* label;
        std::initializer_list<int> frames;
        const char* expected;
    };
    const Case cases[] = {
        {"before the first keyframe nothing happens", {0, 1}, ""},
        {"entered once, then applied at each step", {2, 3, 4}, " enter 2@2 apply 2:0.00 apply 2:0.25 apply 2:0.50"},
        {"a keyframe jumped over is never entered", {7}, " enter 6@7 apply 6:0.50"},
        {"the last keyframe holds", {8, 30}, " enter 8@8 last apply 8:0.00 apply 8:0.00"},
        {"going back enters again", {3}, " enter 2@3 apply 2:0.25"},
        {"back before the first keyframe, then into it", {0, 2}, " enter 2@2 apply 2:0.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(stepTo(c.frames), c.expected);
    }
    m_log.clear();
    // Keyframe 2 is already current after the last case, so a step to 3 would merely apply it;
    // gotoFrame enters it again.
    m_timeline->gotoFrame(3);
    EXPECT_EQ(m_log, " enter 2@3 apply 2:0.25");
}

// Steps taken without a node must not count as entering: once a node is set, the keyframe at 0 is
// still entered, at frame 1.
TEST_F(NodeTimelineTest, NothingWithoutANode)
{
    m_timeline->addFrame(RecordingFrame::create(0, &m_log));
    m_timeline->setNode(nullptr);
    EXPECT_EQ(stepTo({0, 1}), "");
    Node* other = Node::create();
    m_timeline->setNode(other);
    EXPECT_EQ(stepTo({1}), " enter 0@1 last apply 0:0.00");
}

TEST_F(NodeTimelineTest, TweenFlagAndCurve)
{
    struct Case
    {
        const char* label;
        bool tween;
        int easing;
        float expectedAtFrame5;
    };
    const Case cases[] = {
        {"linear", true, 0, 50.0f},
        {"quad in", true, 4, 25.0f},
        {"quad out", true, 5, 75.0f},
        {"no tween holds", false, 4, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        NodeTimeline* timeline = NodeTimeline::create();
        timeline->setNode(m_node);
        for (int index : {0, 10})
        {
            PositionFrame* frame = PositionFrame::create();
            frame->setFrameIndex(index);
            // The keyframes give (0, 0) and (100, -10), so y is expected at minus a tenth of x.
            // Quad in at half way is 0.25, hence x 25 and y -2.5.
            frame->setPosition(Vec2(index * 10.0f, index * -1.0f));
            frame->setTween(c.tween);
            frame->setTweenType(c.easing);
            timeline->addFrame(frame);
        }
        timeline->gotoFrame(5);
        EXPECT_FLOAT_EQ(m_node->getPositionX(), c.expectedAtFrame5);
        EXPECT_FLOAT_EQ(m_node->getPositionY(), -c.expectedAtFrame5 / 10.0f);
        // Whether it blends or holds, the timeline has to land exactly on the last keyframe.
        timeline->stepToFrame(10);
        EXPECT_EQ(m_node->getPosition(), Vec2(100.0f, -10.0f));
    }
}

// A keyframe belongs to one timeline at a time. Adding one that is already owned, or null, is
// refused with a log line, and removing it through a timeline that doesn't own it changes nothing.
TEST_F(NodeTimelineTest, AddAndRemoveRefusals)
{
    RecordingFrame* frame = RecordingFrame::create(0, &m_log);
    m_timeline->addFrame(frame);
    NodeTimeline* other = NodeTimeline::create();
    other->addFrame(frame);
    other->addFrame(nullptr);
    EXPECT_TRUE(other->getFrames().empty());
    EXPECT_EQ(m_engine.countLogLines("NodeTimeline::addFrame: refused"), 2);
    other->removeFrame(frame);
    EXPECT_EQ(m_timeline->getFrames().size(), 1u);
    EXPECT_EQ(frame->getTimeline(), m_timeline);
    EXPECT_EQ(frame->getNode(), m_node);

    // The current keyframe removed: the next step enters what is left.
    m_timeline->addFrame(RecordingFrame::create(4, &m_log));
    // Makes the keyframe at 4 current before it is removed, so the timeline must not go on using
    // it.
    stepTo({5});
    m_timeline->removeFrame(m_timeline->getFrames()[1]);
    EXPECT_EQ(stepTo({5}), " enter 0@5 last apply 0:0.00");
}

TEST_F(NodeTimelineTest, CloneCopiesKeyframesNotTheNode)
{
    m_timeline->setActionTag(-42);
    PositionFrame* frame = PositionFrame::create();
    frame->setFrameIndex(3);
    frame->setTween(false);
    frame->setTweenType(Keyframe::kCustomEasing);
    frame->setEasingPoints({Vec2(0, 0), Vec2(0.3f, 1), Vec2(0.6f, 1), Vec2(1, 1)});
    frame->setPosition(Vec2(4.0f, 5.0f));
    m_timeline->addFrame(frame);

    NodeTimeline* copy = m_timeline->clone();
    EXPECT_EQ(copy->getActionTag(), -42);
    EXPECT_EQ(copy->getNode(), nullptr);
    ASSERT_EQ(copy->getFrames().size(), 1u);
    auto* copied = dynamic_cast<PositionFrame*>(copy->getFrames()[0]);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, frame);
    EXPECT_EQ(copied->getTimeline(), copy);
    EXPECT_EQ(copied->getFrameIndex(), 3);
    EXPECT_FALSE(copied->isTween());
    EXPECT_EQ(copied->getTweenType(), Keyframe::kCustomEasing);
    EXPECT_EQ(copied->getEasingPoints().size(), 4u);
    EXPECT_EQ(copied->getPosition(), Vec2(4.0f, 5.0f));
    // Changing the copy must not reach the original, so the two can't share state.
    copied->setPosition(Vec2(9.0f, 9.0f));
    EXPECT_EQ(frame->getPosition(), Vec2(4.0f, 5.0f));
}

} // namespace
} // namespace engine
