/*
 * Pins down the timing and lifetime rules of running actions by driving nodes through fixed frames
 * and reading their position, scale, visibility and recorded calls. One tick advances a quarter of
 * a second, so a one-second action progresses in steps of 0.25 after a first step that takes no
 * time. Calls made through the fixture's recorder carry the frame number, as in "outer@1", which
 * turns ordering rules into string comparisons. Later cases remove, pause, stop and reuse actions
 * while they are live, and the last one destroys a manager of its own.
 */
#include "platform/actions/ActionManager.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "tests/platform/actions/ActionFixture.h"

#include <memory>

namespace engine
{
namespace
{

using ActionManagerTest = test::ActionFixture;
using test::kQuarter;

TEST_F(ActionManagerTest, StartValuesAreTakenWhenTheActionIsRun)
{
    // The three scales differ so that the result tells when the start value was read. Taken at run
    // time it is 1, and the second tick gives 1 + (3 - 1) * 0.25 = 1.5; taken at the first tick it
    // would be 5.
    m_node->setScale(1.0f);
    m_node->runAction(ScaleTo::create(1.0f, 3.0f));
    m_node->setScale(5.0f);
    tick();
    // The first step applies progress 0 from the scale at run time and uses no time.
    EXPECT_FLOAT_EQ(m_node->getScale(), 1.0f);
    tick();
    EXPECT_FLOAT_EQ(m_node->getScale(), 1.5f);
}

TEST_F(ActionManagerTest, FirstStepUsesNoTimeSoTheActionEndsOneFrameAfterItsDuration)
{
    m_node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    const float expected[] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
    for (float x : expected)
    {
        // Checked ahead of each tick, so the action must still be running before the fifth one,
        // which brings progress from 0.75 to 1 and removes it in the same frame.
        EXPECT_EQ(m_node->getNumberOfRunningActions(), 1);
        tick();
        EXPECT_FLOAT_EQ(m_node->getPositionX(), x);
    }
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, InstantActionsTakeEffectAtTheNextTickNeverInsideRunAction)
{
    int calls = 0;
    m_node->runAction(CallFunc::create([&] { ++calls; }));
    m_node->runAction(Hide::create());
    m_node->runAction(Place::create(Vec2(7.0f, 8.0f)));
    // Running an action only queues it, so the caller can finish its own work before any effect
    // shows.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m_node->isVisible());
    EXPECT_EQ(m_node->getPosition(), Vec2());
    tick();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_node->isVisible());
    EXPECT_EQ(m_node->getPosition(), Vec2(7.0f, 8.0f));
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
    // One more tick proves that the finished call was removed and is not stepped again.
    tick();
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionManagerTest, ZeroDurationActionsApplyTheirEndAtTheFirstStep)
{
    // A zero duration is the exception to the first step at progress 0: the end state is due at
    // once, and both actions are gone after the same tick.
    m_node->runAction(MoveBy::create(0.0f, Vec2(10.0f, 0.0f)));
    m_node->runAction(ScaleTo::create(0.0f, 2.0f));
    tick();
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(m_node->getScale(), 2.0f);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, ActionsAddedDuringATickStepFromTheNextTick)
{
    // Additions go both to the target being stepped and to a node that has no actions yet, since a
    // loop still in progress could pick up either of them too early.
    Node* other = makeNode();
    m_node->runAction(CallFunc::create([&] {
        recorder("outer")();
        m_node->runAction(CallFunc::create(recorder("same node")));
        other->runAction(CallFunc::create(recorder("new node")));
        m_node->runAction(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)));
    }));
    tick();
    EXPECT_EQ(m_trace, std::vector<std::string>{"outer@1"});
    tick();
    EXPECT_EQ(m_trace, (std::vector<std::string>{"outer@1", "same node@2", "new node@2"}));
    // The move was added in frame 1 and took its timeless first step in frame 2, hence 0. Frame 3
    // brings 0.25 of its 0.5 seconds, which is half of 10.
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 0.0f);
    tick();
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 5.0f);
}

TEST_F(ActionManagerTest, ActionsRunFirstInTheTickAndWhatTheyScheduleWaitsForTheNext)
{
    // The timer is registered before the action, yet "action@1" is expected first, so the order
    // comes from the phases of the tick and not from the order of registration.
    m_node->schedule([this](float) { recorder("timer")(); }, 0.0f, "timer");
    m_node->runAction(CallFunc::create([this] {
        recorder("action")();
        // Timers run after actions within a tick, so this one could fire in frame 1 if new entries
        // were not held back until frame 2.
        m_node->scheduleOnce([this](float) { recorder("scheduled by the action")(); }, 0.0f, "once");
    }));
    tick(2);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"action@1", "timer@1", "timer@2", "scheduled by the action@2"}));
}

TEST_F(ActionManagerTest, RemovalFromInsideACallFunction)
{
    struct Case
    {
        const char* label;
        // A plain function pointer, so the lambdas capture nothing and receive the node and the
        // sequence as arguments.
        void (*act)(Node* node, Action* sequence);
        // Whether the second call of the sequence and the parallel move still run.
        bool isSecondCalled;
        bool isMoveRunning;
    };
    const Case cases[] = {
        {"stopping its own sequence", [](Node* node, Action* sequence) { node->stopAction(sequence); }, false,
         true},
        {"stopping by tag", [](Node* node, Action*) { node->stopActionByTag(998); }, false, true},
        {"stopping all of the target", [](Node* node, Action*) { node->stopAllActions(); }, false, false},
        {"removing the target with cleanup", [](Node* node, Action*) { node->removeFromParentAndCleanup(true); },
         false, false},
        {"removing the target without cleanup",
         [](Node* node, Action*) { node->removeFromParentAndCleanup(false); }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = makeNode();
        bool isSecondCalled = false;
        Action* sequence = nullptr;
        // The callback captures the sequence variable by reference because it is assigned only
        // when runAction returns. That works since no call fires before the first tick.
        sequence = node->runAction(Sequence::create(CallFunc::create([&] { c.act(node, sequence); }),
                                                    CallFunc::create([&] { isSecondCalled = true; }), nullptr));
        // Only the sequence gets the tag, so stopping by tag must leave the parallel move running.
        sequence->setTag(998);
        node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
        // The first tick fires the calls and the second takes a surviving move from 0 to 25. Both
        // calls belong to one step, so without cleanup the second still fires although the node
        // has just left the stage.
        tick(2);
        EXPECT_EQ(isSecondCalled, c.isSecondCalled);
        // Off the stage without cleanup the actions are only paused, so the move makes no progress either.
        EXPECT_FLOAT_EQ(node->getPositionX(), c.isMoveRunning ? 25.0f : 0.0f);
    }
}

// A walk's closing step starts the next walk, which stops the running sequence under the same tag.
TEST_F(ActionManagerTest, ClosingStepReplacesItsOwnSequenceUnderTheSameTag)
{
    constexpr int kWalkTag = 998;
    int walks = 0;
    // Declared apart from its assignment so that the lambda can call itself. It is captured by
    // reference and must therefore outlive the walks, which all end within this scope.
    std::function<void()> startWalk;
    startWalk = [&] {
        ++walks;
        // On the first walk nothing carries the tag and this must do no harm. On later walks it
        // stops the very sequence whose callback is executing.
        m_node->stopActionByTag(kWalkTag);
        Action* walk = m_node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)),
                                                          CallFunc::create([&] {
                                                              if (walks < 3)
                                                                  startWalk();
                                                          }),
                                                          nullptr));
        walk->setTag(kWalkTag);
    };
    startWalk();
    // A walk started in frame n takes its timeless step in n + 1 and ends in n + 3. The walks thus
    // end in frames 3, 6 and 9, and the remaining ticks show that no fourth one follows.
    tick(12);
    EXPECT_EQ(walks, 3);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 30.0f);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, TargetRemovedInsideItsStepLivesUntilTheTickEnds)
{
    Node* node = Node::create();
    m_scene->addChild(node);
    // Drops the reference from creation, so that from here only the scene and the running action
    // can keep the node alive.
    AutoreleasePool::getInstance().drain();
    WeakPtr<Node> weak(node);
    bool isAliveAfterRemoval = false;
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         node->removeFromParent();
                                         isAliveAfterRemoval = weak.get() != nullptr;
                                         // Using the node after its removal is the point of the
                                         // test: the target has to be held until the step is over,
                                         // or this would write to a destroyed object.
                                         node->setPositionX(1.0f);
                                     }),
                                     nullptr));
    tick();
    EXPECT_TRUE(isAliveAfterRemoval);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(ActionManagerTest, ARunningActionKeepsItsTargetAlive)
{
    // The node gets no parent, so once the pool is drained the running action is all that holds
    // it.
    Node* node = Node::create();
    WeakPtr<Node> weak(node);
    node->runAction(MoveBy::create(0.5f, Vec2(1.0f, 0.0f)));
    AutoreleasePool::getInstance().drain();
    EXPECT_NE(weak.get(), nullptr);
    // Off the stage the action is paused; stopping it lets the node go.
    node->stopAllActions();
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(ActionManagerTest, PauseRule)
{
    // A target with actions: its entry is paused, and actions added later start paused too.
    m_node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    tick(2);
    m_node->pause();
    m_node->runAction(ScaleTo::create(0.0f, 2.0f));
    // Neither action advances here, though the zero-duration scale would otherwise finish in one
    // tick. After resuming, the move goes on from 25 to 50 without catching up on the paused
    // frames.
    tick(3);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 25.0f);
    EXPECT_FLOAT_EQ(m_node->getScale(), 1.0f);
    m_node->resume();
    tick();
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(m_node->getScale(), 2.0f);

    // A target without actions has no entry: pausing it does nothing, and new actions run.
    Node* idle = makeNode();
    idle->pause();
    idle->runAction(ScaleTo::create(0.0f, 3.0f));
    tick();
    EXPECT_FLOAT_EQ(idle->getScale(), 3.0f);
}

TEST_F(ActionManagerTest, PausingItsOwnTargetStopsTheRestOfTheTick)
{
    m_node->runAction(CallFunc::create([&] { m_node->pause(); }));
    // Queued behind the pausing call on the same target, so it would fire in frame 1 if the pause
    // took effect only from the next tick.
    m_node->runAction(CallFunc::create(recorder("after")));
    tick(2);
    EXPECT_TRUE(m_trace.empty());
    m_node->resume();
    tick();
    EXPECT_EQ(m_trace, std::vector<std::string>{"after@3"});
}

TEST_F(ActionManagerTest, Tags)
{
    // Endless actions keep the counts independent of time: here an action goes away only when a
    // tag stops it.
    Action* first = m_node->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    Action* second = m_node->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    Action* other = m_node->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    first->setTag(5);
    second->setTag(5);
    other->setTag(6);
    EXPECT_EQ(m_node->getActionByTag(5), first);
    EXPECT_EQ(m_node->getActionByTag(7), nullptr);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 3);
    // Stops a single action, the earliest one added with this tag, which leaves the second as the
    // next match.
    m_node->stopActionByTag(5);
    EXPECT_EQ(m_node->getActionByTag(5), second);
    // A stopped action keeps its tag when it is run again, so two actions carry tag 5 once more
    // before all of them are stopped.
    m_node->runAction(first);
    m_node->stopAllActionsByTag(5);
    EXPECT_EQ(m_node->getActionByTag(5), nullptr);
    EXPECT_EQ(m_node->getNumberOfRunningActions(), 1);
    EXPECT_EQ(m_node->getActionByTag(6), other);
}

TEST_F(ActionManagerTest, AFinishedActionMayRunAgainButNotTwiceAtOnce)
{
    m_engine.clearLog();
    Action* move = m_node->runAction(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)));
    // The extra reference keeps the action alive after it ends, so that it can be run a second
    // time; the release below balances it.
    move->retain();
    Node* other = makeNode();
    other->runAction(move);
    EXPECT_EQ(m_engine.countLogLines("running already"), 1);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    // Half a second takes three ticks, at 0, 0.25 and 0.5. The second run starts from x = 10 and
    // so ends at 20.
    tick(3);
    m_node->runAction(move);
    tick(3);
    EXPECT_FLOAT_EQ(m_node->getPositionX(), 20.0f);
    move->release();

    m_manager->addAction(nullptr, m_node, false);
    m_manager->addAction(Hide::create(), nullptr, false);
    // The log was not cleared in between, so the refused second run counts along with the two null
    // arguments.
    EXPECT_EQ(m_engine.countLogLines("ActionManager::addAction"), 3);
}

TEST_F(ActionManagerTest, DestroyingTheManagerStopsAndReleasesEverything)
{
    // A local manager, stepped by hand through update, can be destroyed while the sequence is
    // still in its delay.
    auto manager = std::make_unique<ActionManager>();
    Node* node = Node::create();
    WeakPtr<Node> weak(node);
    bool isCalled = false;
    manager->addAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { isCalled = true; }), nullptr),
                       node, false);
    // Leaves the manager with the last hold on the node, so the empty weak pointer after the reset
    // proves that destruction released it.
    AutoreleasePool::getInstance().drain();
    manager->update(kQuarter);
    manager.reset();
    EXPECT_FALSE(isCalled);
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
} // namespace engine
