/*
 * Drives the event dispatcher with touch, key and custom events and checks who is called, in which
 * order and for which phases. Listeners append short notes to a shared trace, and a test compares
 * the joined trace after each dispatch. The touch order is fixed priorities below zero, then scene
 * nodes from front to back, then fixed priorities from zero up. Much of the code changes listeners
 * or nodes while an event is being delivered, where removals count at once and additions wait for
 * the next event. Stepping the engine drains the pool, which decides when unowned objects die.
 */
#include "platform/events/EventDispatcher.h"

#include "platform/events/EventCustom.h"
#include "platform/events/EventKeyboard.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/EventListenerKeyboard.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace
{

using Code = EventTouch::EventCode;

// The switch has no default label, so a compiler can warn when a new phase is not handled; the "?"
// after it covers a value outside the enum.
const char* phaseName(Code code)
{
    switch (code)
    {
    case Code::Began:
        return "began";
    case Code::Moved:
        return "moved";
    case Code::Ended:
        return "ended";
    case Code::Cancelled:
        return "cancelled";
    }
    return "?";
}

// Gives each test a running scene, listeners that write to the trace, and short ways to send
// touches. Listeners capture the fixture, so they must not be called after it is gone.
class EventDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
    }

    // Looked up through the director on each call, so no test holds on to a dispatcher of its own.
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // Records "name:phase" for every callback; began answers `claims`.
    EventListenerTouchOneByOne* recorder(const std::string& name, bool claims, bool swallows)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, EventTouch*) {
            m_trace.push_back(name + ":began");
            return claims;
        };
        // One callback serves three phases because it reads the phase from the event. These notes
        // appear only for a listener whose began callback returned true.
        auto record = [this, name](Touch*, EventTouch* event) {
            m_trace.push_back(name + ":" + phaseName(event->getEventCode()));
        };
        listener->onTouchMoved = record;
        listener->onTouchEnded = record;
        listener->onTouchCancelled = record;
        return listener;
    }

    // Writes one note per event, not per touch, with the ids of the touches that were passed on:
    // "all:moved #0" means a single touch with id 0.
    EventListenerTouchAllAtOnce* allAtOnceRecorder(const std::string& name)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto record = [this, name](const std::vector<Touch*>& touches, EventTouch* event) {
            std::string text = name + ":" + phaseName(event->getEventCode());
            for (Touch* touch : touches)
                text += " #" + std::to_string(touch->getId());
            m_trace.push_back(text);
        };
        listener->onTouchesBegan = record;
        listener->onTouchesMoved = record;
        listener->onTouchesEnded = record;
        listener->onTouchesCancelled = record;
        return listener;
    }

    // With a null parent the node stays off stage, and unless the caller retains it, only the pool
    // keeps it alive until the next step. The listener does not swallow, so the nodes behind are
    // called as well.
    Node* nodeWithListener(const std::string& name, Node* parent, int localZ = 0, bool claims = false)
    {
        Node* node = Node::create();
        node->setName(name);
        if (parent)
            parent->addChild(node, localZ);
        dispatcher()->addEventListenerWithSceneGraphPriority(recorder(name, claims, false), node);
        return node;
    }

    // The event lives on the stack for the length of the dispatch, so a callback must not keep a
    // pointer to it.
    void send(Code code, std::vector<Touch*> touches)
    {
        EventTouch event(code, touches);
        dispatcher()->dispatchTouchEvent(&event);
    }

    // When no listener claims the touch, the end reaches no one-by-one listener, which is why many
    // expected traces show only "began".
    void tap(Touch* touch)
    {
        send(Code::Began, {touch});
        send(Code::Ended, {touch});
    }

    // Joins the notes with spaces and empties the list, so each call shows just what happened
    // since the one before.
    std::string takeTrace()
    {
        std::string text;
        for (const std::string& line : m_trace)
            text += (text.empty() ? "" : " ") + line;
        m_trace.clear();
        return text;
    }

    TestEngine m_engine;
    Scene* m_scene = nullptr;
    std::vector<std::string> m_trace;
    Touch m_touch{0, Vec2(10.0f, 10.0f), Vec2(10.0f, 758.0f)};
};

// Front first is the reverse of the draw order, so the node drawn last is asked first. Global z is
// compared before the position in the tree.
TEST_F(EventDispatcherTest, SceneGraphOrderFollowsDrawOrderFrontFirst)
{
    struct NodeSetup
    {
        const char* name;
        const char* parent; // "" = the scene
        int localZ;
        float globalZ;
        bool isVisible;
    };
    struct Case
    {
        const char* label;
        std::vector<NodeSetup> nodes;
        const char* expected;
    };
    // In the whole tree the draw order is n, p, cc, c, q. The -5 of cc places it before its parent
    // c but does not take it out of c's subtree, so it is still drawn after p. Reversed, that
    // gives q, c, cc, p, n.
    const Case cases[] = {
        {"equal z: the later sibling is in front", {{"a", "", 0, 0, true}, {"b", "", 0, 0, true}},
         "b:began a:began"},
        {"higher local z is in front whatever the arrival", {{"a", "", 2, 0, true}, {"b", "", 1, 0, true}},
         "a:began b:began"},
        {"a child is drawn after its parent", {{"p", "", 0, 0, true}, {"c", "p", 0, 0, true}}, "c:began p:began"},
        {"a negative-z child is drawn before its parent", {{"p", "", 0, 0, true}, {"c", "p", -1, 0, true}},
         "p:began c:began"},
        {"whole tree",
         {{"p", "", 0, 0, true},
          {"n", "p", -1, 0, true},
          {"c", "p", 1, 0, true},
          {"cc", "c", -5, 0, true},
          {"q", "", 0, 0, true}},
         "q:began c:began cc:began p:began n:began"},
        {"global z above the tree order", {{"p", "", 0, 0, true}, {"c", "p", -1, 1.0f, true}, {"q", "", 0, 0, true}},
         "c:began q:began p:began"},
        {"negative global z behind everything", {{"a", "", 0, 0, true}, {"b", "", 5, -1.0f, true}},
         "a:began b:began"},
        {"equal global z keeps the tree order", {{"a", "", 0, 2.0f, true}, {"b", "", 0, 2.0f, true}},
         "b:began a:began"},
        {"an invisible node keeps its place", {{"a", "", 0, 0, true}, {"b", "", 0, 0, false}}, "b:began a:began"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* root = Node::create();
        m_scene->addChild(root);
        // The empty name stands for this round's root. A parent must be listed before its
        // children, because looking up an unknown name would yield null and leave the child off
        // stage.
        std::map<std::string, Node*> byName{{"", root}};
        for (const NodeSetup& setup : c.nodes)
        {
            Node* node = nodeWithListener(setup.name, byName[setup.parent], setup.localZ);
            // Global z and visibility are set after the listener is registered, so the dispatcher
            // has to notice later changes instead of keeping the order it had at registration.
            node->setGlobalZOrder(setup.globalZ);
            node->setVisible(setup.isVisible);
            byName[setup.name] = node;
        }
        tap(&m_touch);
        EXPECT_EQ(c.expected, takeTrace());
        // Taking the root away silences this round's listeners, which would otherwise show up in
        // the next round's trace.
        root->removeFromParent();
    }
}

// Priority 0 belongs behind the scene graph, with the positive ones. Listeners of equal fixed
// priority are called in registration order, here f3 before f3b, unlike sibling nodes, where the
// later one comes first.
TEST_F(EventDispatcherTest, FixedPrioritiesSurroundTheSceneGraphAscending)
{
    auto* f3 = recorder("f3", false, false);
    dispatcher()->addEventListenerWithFixedPriority(f3, 3);
    nodeWithListener("a", m_scene);
    dispatcher()->addEventListenerWithFixedPriority(recorder("f-2", false, false), -2);
    dispatcher()->addEventListenerWithFixedPriority(recorder("f-7", false, false), -7);
    dispatcher()->addEventListenerWithFixedPriority(recorder("f0", false, false), 0);
    auto* f3b = recorder("f3b", false, false);
    dispatcher()->addEventListenerWithFixedPriority(f3b, 3);
    nodeWithListener("b", m_scene);

    send(Code::Began, {&m_touch});
    EXPECT_EQ("f-7:began f-2:began b:began a:began f0:began f3:began f3b:began", takeTrace());

    // A new priority moves a listener to its new place: f3b at -10 passes f-7, and f3 at 1 stays
    // behind f0.
    dispatcher()->setPriority(f3b, -10);
    dispatcher()->setPriority(f3, 1);
    send(Code::Began, {&m_touch});
    EXPECT_EQ("f3b:began f-7:began f-2:began b:began a:began f0:began f3:began", takeTrace());
    EXPECT_EQ(1, f3->getFixedPriority());
}

TEST_F(EventDispatcherTest, MisuseIsRefusedWithALogLineAndChangesNothing)
{
    Node* node = nodeWithListener("a", m_scene);
    auto* fixed = recorder("f", false, false);
    dispatcher()->addEventListenerWithFixedPriority(fixed, 1);
    EventListenerCustom* custom = dispatcher()->addCustomEventListener("gotScoreEvent", [](EventCustom*) {});
    // The extra reference keeps the listener usable after its removal. It has to be unregistered
    // here so that the refusals below come from its kind and not from being registered already.
    custom->retain();
    dispatcher()->removeEventListener(custom);
    // The counts below must cover only the five misuses that follow.
    m_engine.clearLog();

    dispatcher()->addEventListenerWithFixedPriority(nullptr, 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(fixed, node);
    dispatcher()->addEventListenerWithFixedPriority(custom, -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("orphan", false, false), nullptr);
    dispatcher()->setPriority(custom, -1);
    EXPECT_EQ(1, m_engine.countLogLines("null listener"));
    EXPECT_EQ(1, m_engine.countLogLines("already registered"));
    EXPECT_EQ(1, m_engine.countLogLines("custom listeners go through addCustomEventListener"));
    EXPECT_EQ(1, m_engine.countLogLines("null node"));
    EXPECT_EQ(1, m_engine.countLogLines("setPriority: not a registered fixed-priority listener"));

    // Both valid listeners are still called once each, the node's before the one with fixed
    // priority 1.
    tap(&m_touch);
    EXPECT_EQ("a:began f:began", takeTrace());
    // The refused second registration must not have tied the fixed listener to the node.
    EXPECT_EQ(nullptr, fixed->getSceneGraphNode());
    EXPECT_FALSE(custom->isRegistered());
    custom->release();
}

// Claiming decides who gets the later phases of a touch; swallowing decides whether anyone behind
// sees it. Swallowing has an effect only together with a claim.
TEST_F(EventDispatcherTest, ClaimsAndSwallowing)
{
    struct ListenerSetup
    {
        bool claims;
        bool swallows;
    };
    struct Case
    {
        const char* label;
        ListenerSetup listeners[3];
        const char* expected;
    };
    // In the third case listener 1 swallows but refuses, so the touch goes on. Listener 2 claims
    // it without swallowing, and listener 3 refuses. Moves and ends then go to listener 2 and to
    // the all-at-once listener, which needs no claim.
    const Case cases[] = {
        {"a swallowing claim keeps every phase from the listeners behind",
         {{true, true}, {true, false}, {false, false}},
         "1:began 1:moved 1:ended"},
        {"a non-swallowing claim passes the touch on",
         {{true, false}, {true, true}, {true, false}},
         "1:began 2:began 1:moved 2:moved 1:ended 2:ended"},
        {"a refusal passes the touch on even when swallowing",
         {{false, true}, {true, false}, {false, false}},
         "1:began 2:began 3:began all:began #0 2:moved all:moved #0 2:ended all:ended #0"},
        {"nobody claims: moves and ends go to the all-at-once listener only",
         {{false, false}, {false, false}, {false, false}},
         "1:began 2:began 3:began all:began #0 all:moved #0 all:ended #0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<EventListener*> listeners;
        for (int i = 0; i < 3; ++i)
        {
            // Priorities 1 to 3 put the listeners in the order of their numbers, with the
            // all-at-once listener behind them at 10.
            listeners.push_back(recorder(std::to_string(i + 1), c.listeners[i].claims, c.listeners[i].swallows));
            dispatcher()->addEventListenerWithFixedPriority(listeners.back(), i + 1);
        }
        listeners.push_back(allAtOnceRecorder("all"));
        dispatcher()->addEventListenerWithFixedPriority(listeners.back(), 10);

        send(Code::Began, {&m_touch});
        send(Code::Moved, {&m_touch});
        send(Code::Ended, {&m_touch});
        EXPECT_EQ(c.expected, takeTrace());
        // Fixed listeners are not tied to a node, so they stay until removed and would mix into
        // the next case.
        for (EventListener* listener : listeners)
            dispatcher()->removeEventListener(listener);
    }
}

TEST_F(EventDispatcherTest, SwallowFlagChangesWhileTheTouchIsClaimed)
{
    auto* front = recorder("front", true, false);
    dispatcher()->addEventListenerWithFixedPriority(front, 1);
    dispatcher()->addEventListenerWithFixedPriority(recorder("back", true, false), 2);
    dispatcher()->addEventListenerWithFixedPriority(allAtOnceRecorder("all"), 3);

    send(Code::Began, {&m_touch});
    EXPECT_EQ("front:began back:began all:began #0", takeTrace());
    // The flag is read anew for each phase. While it is on, the listener behind misses the move,
    // but its claim is kept, so it receives the cancel once the flag is off again.
    front->setSwallowTouches(true);
    send(Code::Moved, {&m_touch});
    EXPECT_EQ("front:moved", takeTrace());
    front->setSwallowTouches(false);
    send(Code::Cancelled, {&m_touch});
    EXPECT_EQ("front:cancelled back:cancelled all:cancelled #0", takeTrace());
}

// A removal takes effect within the running dispatch. A listener registered again during that
// dispatch counts as new, so it is not called before the next event.
TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchIsSkippedAtOnce)
{
    struct Case
    {
        const char* label;
        bool isRegisteredAgain;
        const char* expectedNext;
    };
    const Case cases[] = {
        {"removed", false, "1:began 3:began"},
        {"removed and registered again behind the others", true, "1:began 3:began 2:began"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto* second = recorder("2", false, false);
        auto* first = recorder("1", false, false);
        auto* third = recorder("3", false, false);
        bool hasRemoved = false;
        // The callback refers to locals of this round, so the listener is removed before the round
        // ends. The flag makes it do its work once; later calls only write the note.
        first->onTouchBegan = [&, second](Touch*, EventTouch*) {
            m_trace.push_back("1:began");
            if (hasRemoved)
                return false;
            hasRemoved = true;
            // The dispatcher may drop its reference on removal, so this one keeps the listener
            // alive until it is registered again.
            second->retain();
            dispatcher()->removeEventListener(second);
            if (c.isRegisteredAgain)
                dispatcher()->addEventListenerWithFixedPriority(second, 4);
            second->release();
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(first, 1);
        dispatcher()->addEventListenerWithFixedPriority(second, 2);
        dispatcher()->addEventListenerWithFixedPriority(third, 3);

        tap(&m_touch);
        EXPECT_EQ("1:began 3:began", takeTrace());
        EXPECT_EQ(c.isRegisteredAgain, second->isRegistered());
        tap(&m_touch);
        EXPECT_EQ(c.expectedNext, takeTrace());
        dispatcher()->removeEventListener(first);
        // In the first case this listener is no longer registered, so removing it a second time
        // must do nothing.
        dispatcher()->removeEventListener(second);
        dispatcher()->removeEventListener(third);
    }
}

// The new listener gets priority -1, ahead of the one that adds it, so it would be out of turn in
// the current dispatch. The all-at-once listener would still have its turn, yet it too has to
// wait.
TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchTakesPartFromTheNextEvent)
{
    auto* added = recorder("added", false, false);
    auto* addedAll = allAtOnceRecorder("all");
    // Neither listener is registered yet, so the test holds its own references until the end.
    added->retain();
    addedAll->retain();
    auto* adder = recorder("adder", false, false);
    adder->onTouchBegan = [this, added, addedAll](Touch*, EventTouch*) {
        m_trace.push_back("adder:began");
        if (!added->isRegistered())
        {
            dispatcher()->addEventListenerWithFixedPriority(added, -1);
            dispatcher()->addEventListenerWithFixedPriority(addedAll, 1);
        }
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(adder, 1);

    send(Code::Began, {&m_touch});
    EXPECT_EQ("adder:began", takeTrace());
    // The all-at-once listener gets this end although it missed the began. The one-by-one listener
    // does not, because it holds no claim on the touch. From the next began on, both take part.
    send(Code::Ended, {&m_touch});
    tap(&m_touch);
    EXPECT_EQ("all:ended #0 added:began adder:began all:began #0 all:ended #0", takeTrace());
    added->release();
    addedAll->release();
}

TEST_F(EventDispatcherTest, NodeRemovedInItsOwnCallbackLivesUntilItReturns)
{
    Node* front = nodeWithListener("front", m_scene);
    nodeWithListener("back", m_scene, -1);
    m_engine.step(); // drains the pool: the scene holds the only reference
    // Becomes empty when the node is destroyed, so the test can tell when that happens without
    // keeping the node alive.
    WeakPtr<Node> weakFront(front);
    auto* listener = EventListenerTouchOneByOne::create();
    // Removing the node drops the scene's reference, yet its name is read afterwards. The
    // dispatcher has to keep the node alive until the callback returns.
    listener->onTouchBegan = [this, front](Touch*, EventTouch*) {
        front->removeFromParent();
        m_trace.push_back("removed " + front->getName());
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, front);

    send(Code::Began, {&m_touch});
    EXPECT_EQ("front:began removed front back:began", takeTrace());
    // The node outlives the callback but not the dispatch.
    EXPECT_FALSE(weakFront);
    send(Code::Began, {&m_touch});
    EXPECT_EQ("back:began", takeTrace());
}

// The steps build on one another, so their order matters: each changes the state left by the one
// before and then taps once.
TEST_F(EventDispatcherTest, ListenersOfNodesOffStageOrPausedAreSkipped)
{
    Node* parent = nodeWithListener("parent", nullptr);
    // The parent starts outside the scene and later leaves it again, so the test holds its own
    // reference throughout.
    parent->retain();
    Node* child = nodeWithListener("child", parent);

    struct Step
    {
        const char* label;
        std::function<void()> change;
        const char* expected;
    };
    // Leaving the stage without cleanup keeps the listeners registered, so adding the node again
    // is enough to bring them back. Pausing is kept per node: after a recursive pause the child
    // can be resumed alone while its parent stays silent.
    const Step steps[] = {
        {"registered off stage", [] {}, ""},
        {"on stage", [&] { m_scene->addChild(parent); }, "child:began parent:began"},
        {"removed without cleanup", [&] { parent->removeFromParentAndCleanup(false); }, ""},
        {"added again", [&] { m_scene->addChild(parent); }, "child:began parent:began"},
        {"node paused", [&] { child->pause(); }, "parent:began"},
        {"node resumed", [&] { child->resume(); }, "child:began parent:began"},
        {"target paused recursively", [&] { dispatcher()->pauseEventListenersForTarget(parent, true); }, ""},
        {"one node resumed alone", [&] { dispatcher()->resumeEventListenersForTarget(child); }, "child:began"},
        {"target resumed recursively", [&] { dispatcher()->resumeEventListenersForTarget(parent, true); },
         "child:began parent:began"},
        {"listeners removed recursively", [&] { dispatcher()->removeEventListenersForTarget(parent, true); }, ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        step.change();
        tap(&m_touch);
        EXPECT_EQ(step.expected, takeTrace());
    }
    parent->release();
}

TEST_F(EventDispatcherTest, ClaimOfATouchWhoseEndNeverCameDoesNotCatchTheNextTouch)
{
    bool claims = true;
    auto* listener = recorder("n", false, true);
    // The answer is captured by reference, so the test can change it between two touches without
    // replacing the listener.
    listener->onTouchBegan = [this, &claims](Touch*, EventTouch*) {
        m_trace.push_back("n:began");
        return claims;
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The finger lifted while input was blocked; its touch record is reused by the next finger.
    send(Code::Began, {&m_touch});
    claims = false;
    // A new began for the same touch has to drop the old claim. Otherwise this refusal would be
    // ignored and the trace would also show "n:moved n:ended".
    send(Code::Began, {&m_touch});
    send(Code::Moved, {&m_touch});
    send(Code::Ended, {&m_touch});
    EXPECT_EQ("n:began n:began", takeTrace());
}

TEST_F(EventDispatcherTest, TwoFingersWithTwoOwnersInOneEvent)
{
    // The third argument is the position getLocation() reports, so x = 100 falls to the left owner
    // and x = 900 to the right one.
    Touch left(0, Vec2(), Vec2(100.0f, 100.0f));
    Touch right(1, Vec2(), Vec2(900.0f, 100.0f));
    auto owner = [this](const std::string& name, float minX, float maxX) {
        auto* listener = recorder(name, false, true);
        // The range includes its lower end and excludes its upper one, so a touch at exactly 500
        // belongs to the right owner alone.
        listener->onTouchBegan = [minX, maxX](Touch* touch, EventTouch*) {
            return touch->getLocation().x >= minX && touch->getLocation().x < maxX;
        };
        listener->onTouchMoved = [this, name](Touch* touch, EventTouch*) {
            m_trace.push_back(name + ":moved #" + std::to_string(touch->getId()));
        };
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
    };
    owner("leftOwner", 0.0f, 500.0f);
    owner("rightOwner", 500.0f, 1000.0f);
    dispatcher()->addEventListenerWithFixedPriority(allAtOnceRecorder("all"), 2);

    send(Code::Began, {&left, &right});
    // Touches are handled in the order the event lists them, so the right owner comes first
    // although it was registered second. Both touches are swallowed, and the all-at-once listener
    // is then not called at all, not even with an empty list.
    send(Code::Moved, {&right, &left});
    EXPECT_EQ("rightOwner:moved #1 leftOwner:moved #0", takeTrace());
}

// Keys have no claim and no swallowing, so a dialog in front does not stop the scene behind it
// from hearing the same key. An invisible node still takes part; one that is off stage does not.
TEST_F(EventDispatcherTest, KeyReleaseGoesToEveryActiveListenerFrontFirst)
{
    auto toolbar = [this](const std::string& name, Node* parent, int localZ) {
        Node* node = Node::create();
        if (parent)
            parent->addChild(node, localZ);
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyReleased = [this, name](KeyCode key, EventKeyboard*) {
            // Any key other than Back is written as ":menu", which is enough for the two keys sent
            // here.
            m_trace.push_back(name + (key == KeyCode::Back ? ":back" : ":menu"));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    };
    toolbar("scene", m_scene, 0);
    Node* dialog = toolbar("dialog", m_scene, 10);
    toolbar("hidden", m_scene, 5)->setVisible(false);
    toolbar("offStage", nullptr, 0);
    toolbar("dialogChild", dialog, 1);

    EventKeyboard back(KeyCode::Back);
    dispatcher()->dispatchKeyboardEvent(&back);
    EXPECT_EQ("dialogChild:back dialog:back hidden:back scene:back", takeTrace());
    EventKeyboard menu(KeyCode::Menu);
    dispatcher()->dispatchKeyboardEvent(&menu);
    EXPECT_EQ("dialogChild:menu dialog:menu hidden:menu scene:menu", takeTrace());
}

// Custom events are matched by exact name and ignore the scene graph, so listeners are called in
// the order they were registered, not front first.
TEST_F(EventDispatcherTest, CustomEventsByNameInRegistrationOrder)
{
    auto listen = [this](const std::string& name, const std::string& label) {
        return dispatcher()->addCustomEventListener(name, [this, label](EventCustom* event) {
            // The user data carries a number in the pointer itself and is not dereferenced, so a
            // null pointer reads as 0.
            m_trace.push_back(label + ":" +
                              std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData()))));
        });
    };
    listen("gotScoreEvent", "a");
    EventListenerCustom* b = listen("gotScoreEvent", "b");
    listen("carInLandNotifi", "other");
    listen("gotScoreEvent", "c");

    dispatcher()->dispatchCustomEvent("gotScoreEvent", reinterpret_cast<void*>(static_cast<intptr_t>(-13)));
    EXPECT_EQ("a:-13 b:-13 c:-13", takeTrace());
    dispatcher()->removeEventListener(b);
    dispatcher()->dispatchCustomEvent("gotScoreEvent", nullptr);
    EXPECT_EQ("a:0 c:0", takeTrace());
    // Removes every listener of this name and leaves the other name alone, as the last dispatch
    // shows.
    dispatcher()->removeCustomEventListeners("gotScoreEvent");
    dispatcher()->dispatchCustomEvent("gotScoreEvent", nullptr);
    dispatcher()->dispatchCustomEvent("carInLandNotifi", reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    EXPECT_EQ("other:1", takeTrace());
}

// Removes its listener when destroyed, as a scene's notification holder does.
class ListeningNode : public Node
{
public:
    static ListeningNode* create(EventListener* listener)
    {
        auto* node = new ListeningNode();
        node->m_listener = listener;
        // Hands the first reference to the pool, so the node must be added to a parent before the
        // next step or it is destroyed.
        node->autorelease();
        return node;
    }
    // Runs when the last reference goes, which can be in the middle of a dispatch. The dispatcher
    // must accept a removal at that point.
    ~ListeningNode() override { Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener); }

private:
    EventListener* m_listener = nullptr;
};

// One callback adds a listener for the event being sent and sends another event from inside it;
// the next destroys the owner of a listener still to come. The nested event is delivered in full
// before the outer one goes on.
TEST_F(EventDispatcherTest, CustomEventReentrancy)
{
    const std::string name = "talkingNotifi";
    auto record = [this](const std::string& label) {
        return [this, label](EventCustom*) { m_trace.push_back(label); };
    };
    dispatcher()->addCustomEventListener("nested", record("nested"));
    bool hasAdded = false;
    // The flag keeps the second dispatch from adding the listener again.
    dispatcher()->addCustomEventListener(name, [&](EventCustom*) {
        m_trace.push_back("first");
        if (hasAdded)
            return;
        hasAdded = true;
        dispatcher()->addCustomEventListener(name, record("added"));
        dispatcher()->dispatchCustomEvent("nested");
    });
    // Declared before the callback that refers to it and filled in afterwards, because the held
    // listener has to be registered behind the one that destroys its owner.
    ListeningNode* holder = nullptr;
    dispatcher()->addCustomEventListener(name, [&](EventCustom*) {
        m_trace.push_back("destroyer");
        if (holder)
            holder->removeFromParent();
        // The node may be gone after its removal, so the pointer is cleared for the next dispatch.
        holder = nullptr;
        Director::getInstance()->replaceScene(Scene::create());
    });
    holder = ListeningNode::create(dispatcher()->addCustomEventListener(name, record("held")));
    m_scene->addChild(holder);
    m_engine.step(); // drains the pool: the scene holds the only reference

    dispatcher()->dispatchCustomEvent(name);
    // The holder's destructor unregistered "held" before its turn came, and "added" has to wait
    // for the next event.
    EXPECT_EQ("first nested destroyer", takeTrace());
    m_engine.step();
    // Custom listeners belong to no node, so they outlive the change of scene.
    dispatcher()->dispatchCustomEvent(name);
    EXPECT_EQ("first destroyer added", takeTrace());
}

} // namespace

// A front node's callback tears down a whole subtree of listener nodes behind it (removing all children,
// or the subtree's root leaving): none of them is called any more, not even later in the same dispatch,
// and the next dispatch reaches only what is left.
TEST_F(EventDispatcherTest, SubtreeTornDownDuringADispatchIsSkippedAtOnce)
{
    struct Case
    {
        const char* label;
        bool removesAllChildren;
    };
    const Case cases[] = {
        {"all children removed", true},
        {"the subtree's root leaves", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // From front to back the nodes are front, the group at -1 and back at -2. Without the
        // teardown c, b and a would be called between the other two.
        Node* back = nodeWithListener("back", m_scene, -2);
        Node* group = Node::create();
        m_scene->addChild(group, -1);
        for (const char* name : {"a", "b", "c"})
            nodeWithListener(name, group);
        Node* front = nodeWithListener("front", m_scene);
        // Draining the pool leaves the scene tree as the only owner, so taking a node out really
        // destroys it.
        m_engine.step();
        WeakPtr<Node> weakGroup(group);
        WeakPtr<Node> weakChild(group->getChildren().front());
        auto* tearDown = EventListenerTouchOneByOne::create();
        tearDown->onTouchBegan = [&c, weakGroup](Touch*, EventTouch*) {
            // On the second dispatch the group is gone in one case and empty in the other; the
            // weak pointer makes both harmless to call again.
            if (Node* target = weakGroup.get())
            {
                if (c.removesAllChildren)
                    target->removeAllChildren();
                else
                    target->removeFromParent();
            }
            return false;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(tearDown, front);

        send(Code::Began, {&m_touch});
        EXPECT_EQ("front:began back:began", takeTrace());
        EXPECT_FALSE(weakChild);
        // Removing the children leaves the group itself in the scene, while removing the root
        // destroys it along with them.
        EXPECT_EQ(!c.removesAllChildren, !weakGroup);
        send(Code::Began, {&m_touch});
        EXPECT_EQ("front:began back:began", takeTrace());
        m_scene->removeAllChildren();
    }
}

// A node's listeners keep their registration order when one in the middle goes, and the node's pause,
// resume and destruction reach each of the rest once.
TEST_F(EventDispatcherTest, ANodesListenersKeepTheirOrderAcrossRemovals)
{
    Node* node = Node::create();
    m_scene->addChild(node);
    std::vector<EventListenerTouchOneByOne*> listeners;
    for (const char* name : {"1", "2", "3", "4"})
    {
        listeners.push_back(recorder(name, false, false));
        dispatcher()->addEventListenerWithSceneGraphPriority(listeners.back(), node);
    }
    // Keeps the listeners readable after the dispatcher has let go of them, including the one
    // removed first and those whose node is destroyed.
    for (auto* listener : listeners)
        listener->retain();
    m_engine.step(); // drains the pool: the scene holds the node's only reference
    dispatcher()->removeEventListener(listeners[1]);
    send(Code::Began, {&m_touch});
    EXPECT_EQ("1:began 3:began 4:began", takeTrace());

    dispatcher()->pauseEventListenersForTarget(node);
    EXPECT_TRUE(listeners[0]->isPaused() && listeners[2]->isPaused() && listeners[3]->isPaused());
    // The removed listener no longer belongs to the node, so pausing the node must leave it
    // untouched.
    EXPECT_FALSE(listeners[1]->isPaused());
    send(Code::Began, {&m_touch});
    EXPECT_EQ("", takeTrace());
    dispatcher()->resumeEventListenersForTarget(node);
    dispatcher()->removeEventListener(listeners[3]);
    send(Code::Began, {&m_touch});
    EXPECT_EQ("1:began 3:began", takeTrace());

    // The scene held the last reference, so this destroys the node. Its listeners must be
    // unregistered and forget the node, or they would point at freed memory.
    node->removeFromParent();
    for (auto* listener : listeners)
    {
        EXPECT_FALSE(listener->isRegistered());
        EXPECT_EQ(nullptr, listener->getSceneGraphNode());
        listener->release();
    }
}

// Many listeners removed outside any dispatch, then registration and dispatch go on in order: the lists
// are compacted later without losing or reordering anyone.
TEST_F(EventDispatcherTest, MassRemovalThenRegistrationKeepsTheOrder)
{
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back(nodeWithListener("n" + std::to_string(i), m_scene));
    std::vector<std::string> customOrder;
    std::vector<EventListenerCustom*> customs;
    for (int i = 0; i < 40; ++i)
    {
        // The number is copied and the list is referred to, so the listeners must be gone before
        // the list is.
        customs.push_back(dispatcher()->addCustomEventListener(
            "tick", [&customOrder, i](EventCustom*) { customOrder.push_back(std::to_string(i)); }));
    }
    // Keeps every fifth of each.
    for (int i = 0; i < 40; ++i)
    {
        // Leaves 0, 5, 10 and so on up to 35, which is eight nodes and eight custom listeners out
        // of forty each.
        if (i % 5 != 0)
        {
            nodes[static_cast<size_t>(i)]->removeFromParent();
            dispatcher()->removeEventListener(customs[static_cast<size_t>(i)]);
        }
    }
    // The newcomer lands at opposite ends of the two traces: as the latest sibling it is in front
    // and is touched first, while as a custom listener it is called last.
    nodeWithListener("late", m_scene);
    dispatcher()->addCustomEventListener("tick", [&customOrder](EventCustom*) { customOrder.push_back("late"); });

    send(Code::Began, {&m_touch});
    EXPECT_EQ("late:began n35:began n30:began n25:began n20:began n15:began n10:began n5:began n0:began",
              takeTrace());
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ((std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "late"}), customOrder);
    // These listeners write to a local list, so they are removed before the test returns.
    dispatcher()->removeCustomEventListeners("tick");
}
