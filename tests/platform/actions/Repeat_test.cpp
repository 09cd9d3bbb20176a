/*
 * Tests Repeat and RepeatForever in quarter-second ticks by comparing the frames in which their
 * inner calls fire with a written trace. Most inner actions pair a call with a delay, so the trace
 * shows when each run starts or ends and whether leftover time is carried into the next.
 */
#include "platform/actions/Repeat.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "tests/platform/actions/ActionFixture.h"

namespace engine
{
namespace
{

using RepeatTest = test::ActionFixture;

TEST_F(RepeatTest, RunsItsActionTheGivenNumberOfTimes)
{
    struct Case
    {
        const char* label;
        unsigned int times;
        bool hasDelay;
        std::vector<std::string> trace;
        // Three runs of 0.5 seconds fill six frames, and the first step that takes no time makes
        // it seven.
        int framesToEnd;
    };
    const Case cases[] = {
        {"three timed runs", 3, true, {"c@1", "c@3", "c@5"}, 7},
        {"three instant runs in one frame", 3, false, {"c@1", "c@1", "c@1"}, 1},
        {"no run", 0, true, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_trace.clear();
        // The recorder stamps calls with this counter, so it starts over for each case.
        m_frame = 0;
        Node* node = makeNode();
        FiniteTimeAction* inner =
            c.hasDelay ? static_cast<FiniteTimeAction*>(
                             Sequence::create(CallFunc::create(recorder("c")), DelayTime::create(0.5f), nullptr))
                       : CallFunc::create(recorder("c"));
        Repeat* repeat = Repeat::create(inner, c.times);
        EXPECT_FLOAT_EQ(repeat->getDuration(), c.times * inner->getDuration());
        node->runAction(repeat);
        tick(c.framesToEnd);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
        // Ticking past the end exposes a surplus run in the trace.
        tick(2);
        EXPECT_EQ(m_trace, c.trace);
    }
}

TEST_F(RepeatTest, EachRunTakesNewStartValues)
{
    m_node->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)), 3));
    // Each run starts where the last one ended, giving 10, 20 and 30. With the start value of the
    // first run kept, x would end at 10.
    tick(7);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 30.0f);
}

TEST_F(RepeatTest, ForeverRunsUntilStoppedAndCatchesUpInLongFrames)
{
    struct Case
    {
        const char* label;
        ActionInterval* (*make)(RepeatTest& t);
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"restart at the head of each run",
         [](RepeatTest& t) -> ActionInterval* {
             return Sequence::create(CallFunc::create(t.recorder("c")), DelayTime::create(0.5f), nullptr);
         },
         {"c@1", "c@3", "c@5"}},
        {"a run shorter than the frame ends twice a frame",
         [](RepeatTest& t) -> ActionInterval* {
             // Two runs of 0.125 seconds fit into one frame. Frame 1 uses no time, so the pairs
             // begin in frame 2.
             return Sequence::create(DelayTime::create(0.125f), CallFunc::create(t.recorder("c")), nullptr);
         },
         {"c@2", "c@2", "c@3", "c@3", "c@4", "c@4", "c@5", "c@5"}},
        {"zero length runs once a frame",
         [](RepeatTest& t) -> ActionInterval* { return Sequence::create(CallFunc::create(t.recorder("c")), nullptr); },
         {"c@1", "c@2", "c@3", "c@4", "c@5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_trace.clear();
        m_frame = 0;
        Node* node = makeNode();
        // For the zero-length case the repeat has to stop after one run a frame, or the tick would
        // never return.
        node->runAction(RepeatForever::create(c.make(*this)));
        tick(5);
        EXPECT_EQ(m_trace, c.trace);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1);
        // The repeat does not end by itself and would go on recording into the trace of the next
        // case.
        node->stopAllActions();
    }
}

TEST_F(RepeatTest, ForeverStoppedFromItsOwnCallStopsAtOnce)
{
    Action* forever = nullptr;
    int calls = 0;
    forever = m_node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.125f), CallFunc::create([&] {
            ++calls;
            // The frame still has time for another run of 0.125 seconds, so a count of 1 shows
            // that the repeat notices the stop within the step.
            m_node->stopAction(forever);
        }),
        nullptr)));
    tick(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(RepeatTest, NullInnerActionIsRefused)
{
    m_engine.clearLog();
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(m_engine.countLogLines("null action"), 2);
}

} // namespace
} // namespace engine
