/*
 * Tests how Sequence spreads frame time over its parts: leftover time passes to the next part,
 * calls fire in the frame that reaches their time, and a part may change its duration as it
 * starts. The table-driven test builds each sequence from a vector of parts and checks both the
 * recorded calls and the number of ticks it lives. Copies and reversals are run side by side on
 * separate nodes.
 */
#include "platform/actions/Sequence.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "tests/platform/actions/ActionFixture.h"

namespace engine
{
namespace
{

using SequenceTest = test::ActionFixture;

// A delay that takes the next of its durations each time it starts, like a random delay.
class RedrawnDelay : public DelayTime
{
public:
    static RedrawnDelay* create(const std::vector<float>& durations)
    {
        // The autorelease pool takes over the reference from creation, so callers do not release
        // the delay themselves.
        auto* delay = new RedrawnDelay(durations);
        delay->autorelease();
        return delay;
    }
    void startWithTarget(Node* target) override
    {
        // Set before the base class starts, so that the start already sees the new duration. The
        // remainder wraps around: with three entries, the fourth start takes the first entry
        // again.
        m_duration = m_durations[m_starts++ % m_durations.size()];
        DelayTime::startWithTarget(target);
    }

private:
    // The list needs at least one entry, as front() supplies the duration that is visible until
    // the first start.
    explicit RedrawnDelay(const std::vector<float>& durations) : DelayTime(durations.front()), m_durations(durations)
    {
    }
    std::vector<float> m_durations;
    size_t m_starts = 0;
};

TEST_F(SequenceTest, APartEndingMidFrameHandsTheRestOfTheFrameOn)
{
    Sequence* sequence =
        Sequence::create(MoveBy::create(0.375f, Vec2(30.0f, 0.0f)), MoveBy::create(0.375f, Vec2(0.0f, 30.0f)), nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.75f);
    m_node->runAction(sequence);
    // The third tick stands at 0.5 seconds. The first move ended at 0.375, and the 0.125 left over
    // is a third of the second move, hence y = 10.
    const Vec2 expected[] = {Vec2(0, 0), Vec2(20, 0), Vec2(30, 10), Vec2(30, 30)};
    for (const Vec2& position : expected)
    {
        EXPECT_EQ(m_node->getNumberOfRunningActions(), 1);
        tick();
        EXPECT_FLOAT_EQ(m_node->getPositionX(), position.x);
        EXPECT_FLOAT_EQ(m_node->getPositionY(), position.y);
    }
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(SequenceTest, CallsFireInTheFrameTheirTimeIsReached)
{
    struct Case
    {
        const char* label;
        std::vector<FiniteTimeAction*> (*parts)(SequenceTest& t);
        std::vector<std::string> trace;
        int framesToEnd;
    };
    const Case cases[] = {
        {"between delays",
         [](SequenceTest& t) -> std::vector<FiniteTimeAction*> {
             // The first call is due at 0.375 seconds, which frame 3 passes at 0.5; the second is
             // due at 0.75, exactly frame 4.
             return {DelayTime::create(0.375f), CallFunc::create(t.recorder("a")), DelayTime::create(0.375f),
                     CallFunc::create(t.recorder("b"))};
         },
         {"a@3", "b@4"}, 4},
        {"at the head, in order, at the first tick",
         [](SequenceTest& t) -> std::vector<FiniteTimeAction*> {
             return {CallFunc::create(t.recorder("a")), CallFunc::create(t.recorder("b")), DelayTime::create(0.5f)};
         },
         {"a@1", "b@1"}, 3},
        {"only instant parts",
         [](SequenceTest& t) -> std::vector<FiniteTimeAction*> {
             return {CallFunc::create(t.recorder("a")), Place::create(Vec2(1, 1)), CallFunc::create(t.recorder("b"))};
         },
         {"a@1", "b@1"}, 1},
        {"nested sequence and repeat",
         [](SequenceTest& t) -> std::vector<FiniteTimeAction*> {
             // The nested sequence ends at 0.25 seconds in frame 2, and the repeat starts in that
             // same frame, so its first call fires there too. Its second run starts at 0.5 and
             // ends at 0.75, in frame 4.
             return {Sequence::create(DelayTime::create(0.25f), CallFunc::create(t.recorder("x")), nullptr),
                     Repeat::create(Sequence::create(CallFunc::create(t.recorder("r")), DelayTime::create(0.25f),
                                                     nullptr),
                                    2),
                     CallFunc::create(t.recorder("end"))};
         },
         {"x@2", "r@2", "r@3", "end@4"}, 4},
        {"empty", [](SequenceTest&) -> std::vector<FiniteTimeAction*> { return {}; }, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_trace.clear();
        m_frame = 0;
        Node* node = makeNode();
        node->runAction(Sequence::create(c.parts(*this)));
        for (int i = 0; i < c.framesToEnd; ++i)
        {
            // This holds for the empty sequence as well, which stays registered until its first
            // tick.
            EXPECT_EQ(node->getNumberOfRunningActions(), 1);
            tick();
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
        tick(2);
        EXPECT_EQ(m_trace, c.trace);
    }
}

TEST_F(SequenceTest, APartThatPicksItsDurationAtStartIsWaitedOutInFull)
{
    m_node->runAction(
        Repeat::create(Sequence::create(RedrawnDelay::create({0.25f, 0.5f, 0.75f}), CallFunc::create(recorder("c")),
                                        nullptr),
                       3));
    // The delays add up to 0.25, 0.75 and 1.5 seconds, reached in frames 2, 4 and 7. If the
    // duration known at creation were kept, the calls would come in frames 2, 3 and 4.
    tick(8);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"c@2", "c@4", "c@7"}));
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(SequenceTest, CloneRunsOnItsOwnAndReverseRunsBackwards)
{
    int calls = 0;
    Sequence* sequence = Sequence::create(MoveBy::create(0.25f, Vec2(10.0f, 0.0f)), CallFunc::create([&] { ++calls; }),
                                          MoveBy::create(0.25f, Vec2(0.0f, 10.0f)), nullptr);
    Node* other = makeNode();
    m_node->runAction(sequence);
    // Cloned after the original was started, so the copy must share no progress or target with it.
    other->runAction(sequence->clone());
    Sequence* reversed = sequence->reverse();
    ASSERT_NE(reversed, nullptr);
    Node* third = makeNode();
    third->runAction(reversed);
    tick(3);
    // All three sequences increment the same counter, one call each.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m_node->getPosition(), Vec2(10.0f, 10.0f));
    EXPECT_EQ(other->getPosition(), Vec2(10.0f, 10.0f));
    EXPECT_EQ(third->getPosition(), Vec2(-10.0f, -10.0f));

    m_engine.clearLog();
    // MoveTo names a goal and not an offset, so it has no reverse. The whole sequence then yields
    // null instead of one with a part left out.
    EXPECT_EQ(Sequence::create(MoveTo::create(1.0f, Vec2()), nullptr)->reverse(), nullptr);
    EXPECT_EQ(m_engine.countLogLines("Sequence::reverse"), 1);
}

} // namespace
} // namespace engine
