/*
 * Checks the node tree: the order of life-cycle hooks, scene replacement with and without a fade,
 * child sorting, transforms, cascading, ownership and timers. The hook tests build scenes from
 * Traced nodes, which append to one global trace that is then compared with the expected list.
 * Because that trace outlives a single test, it has to be cleared just before the action under
 * test. Scene changes asked of the director take effect when the engine steps, so those tests step
 * before they look at the result.
 */
#include "platform/scene/Node.h"

#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace
{

// Shared by all Traced nodes, destructors included, so entries from earlier set-up stay in it
// until a test clears them.
std::vector<std::string> g_trace;

// Records its life-cycle hooks as "name.hook".
template <class Base>
class Traced : public Base
{
public:
    static Traced* create(const std::string& name)
    {
        auto* node = new Traced();
        node->init();
        node->setName(name);
        // Gives the reference from new to the autorelease pool. A caller that wants to keep the
        // node past the end of the frame must add it to a parent or retain it.
        node->autorelease();
        return node;
    }
    // Runs before Base's destructor, so the name can still be read here.
    ~Traced() override { g_trace.push_back(this->getName() + ".destroyed"); }
    void onEnter() override
    {
        g_trace.push_back(this->getName() + ".onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        g_trace.push_back(this->getName() + ".onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        g_trace.push_back(this->getName() + ".onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        g_trace.push_back(this->getName() + ".onExit");
        Base::onExit();
    }
    void cleanup() override
    {
        g_trace.push_back(this->getName() + ".cleanup");
        Base::cleanup();
    }
};

using TracedNode = Traced<Node>;
using TracedScene = Traced<Scene>;

using Trace = std::vector<std::string>;

} // namespace

TEST(Node, LifeCycleHookOrder)
{
    TestEngine engine;
    struct Case
    {
        const char* label;
        // A plain function pointer, so the lambdas below cannot capture anything: they get the
        // engine as an argument and the director from its singleton.
        void (*run)(TestEngine&);
        Trace expected;
    };
    const Case cases[] = {
        {"first scene gets enter and finish, child first",
         [](TestEngine& e) {
             auto* scene = TracedScene::create("s");
             scene->addChild(TracedNode::create("c"));
             e.runScene(scene);
         },
         {"s.onEnter", "c.onEnter", "s.onEnterTransitionDidFinish", "c.onEnterTransitionDidFinish"}},
        {"child added to a running parent",
         [](TestEngine& e) {
             e.runScene(Scene::create());
             // The scene itself is not traced. Since it has already entered, addChild gives the
             // child both hooks at once, without a step.
             Director::getInstance()->getRunningScene()->addChild(TracedNode::create("c"));
         },
         {"c.onEnter", "c.onEnterTransitionDidFinish"}},
        {"removed with cleanup",
         [](TestEngine& e) {
             e.runScene(Scene::create());
             auto* child = TracedNode::create("c");
             Director::getInstance()->getRunningScene()->addChild(child);
             g_trace.clear();
             // No "c.destroyed" is expected: no frame ends between create and the comparison, so
             // the autorelease pool still holds the child.
             child->removeFromParent();
         },
         {"c.onExitTransitionDidStart", "c.onExit", "c.cleanup"}},
        {"removed without cleanup",
         [](TestEngine& e) {
             e.runScene(Scene::create());
             auto* child = TracedNode::create("c");
             // Holds the child across its removal. The matching release below leaves the count
             // where it was, so the trace shows only the two exit hooks and no cleanup.
             child->retain();
             Director::getInstance()->getRunningScene()->addChild(child);
             g_trace.clear();
             child->removeFromParentAndCleanup(false);
             child->release();
         },
         {"c.onExitTransitionDidStart", "c.onExit"}},
        {"replace without transition",
         [](TestEngine& e) {
             e.runScene(TracedScene::create("old"));
             g_trace.clear();
             // Only asks for the switch. The step below carries it out, and the old scene is gone
             // entirely before the new one enters.
             Director::getInstance()->replaceScene(TracedScene::create("new"));
             e.step();
         },
         {"old.onExitTransitionDidStart", "old.onExit", "old.cleanup", "old.destroyed", "new.onEnter",
          "new.onEnterTransitionDidFinish"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Must come before the clear: the scene of the previous case may still be running, and
        // hooks it records on its way out would end up in this case's trace.
        Director::getInstance()->reset();
        g_trace.clear();
        c.run(engine);
        EXPECT_EQ(g_trace, c.expected);
    }
}

TEST(Node, FadeReplacementOrderAndOldSceneGoneAtTheEnd)
{
    TestEngine engine;
    engine.runScene(TracedScene::create("old"));
    g_trace.clear();
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, TracedScene::create("new"), Color3B::BLACK));
    engine.step();
    // With a fade the old scene is told that its exit has begun but stays on the stage, so its
    // onExit is not yet in the trace.
    EXPECT_EQ(g_trace, (Trace{"old.onExitTransitionDidStart", "new.onEnter"}));
    EXPECT_TRUE(Director::getInstance()->isInTransition());

    g_trace.clear();
    // A tenth of a second longer than the fade, so that the hand-over and the release of the old
    // scene both fall within these steps.
    engine.stepSeconds(0.9f);
    EXPECT_EQ(g_trace, (Trace{"old.onExit", "new.onEnterTransitionDidFinish", "old.cleanup", "old.destroyed"}));
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "new");
}

TEST(Node, SceneReplacedDuringAFadeTakesBothFadingScenesOffTheStage)
{
    TestEngine engine;
    engine.runScene(TracedScene::create("old"));
    Director::getInstance()->replaceScene(TransitionFade::create(0.8f, TracedScene::create("new"), Color3B::BLACK));
    // Far enough for both scenes to be on the stage, yet well short of the 0.8 seconds the fade
    // needs to end.
    engine.step(10);
    g_trace.clear();
    Director::getInstance()->replaceScene(TracedScene::create("third"));
    engine.step();
    // Looks only for the presence of each entry. The order in which the two fading scenes leave is
    // deliberately left open by this check.
    for (const char* expected : {"old.onExit", "old.cleanup", "old.destroyed", "new.onExit", "new.cleanup",
                                 "new.destroyed", "third.onEnter", "third.onEnterTransitionDidFinish"})
    {
        SCOPED_TRACE(expected);
        EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), expected), g_trace.end());
    }
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "third");
}

TEST(Node, ChildrenSortByZThenArrival)
{
    TestEngine engine;
    // Nothing retains these nodes. The autorelease pool keeps them alive because this test never
    // runs a frame.
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));

    // Equal z: the node changed last draws last; setting the same z changes nothing.
    a->setLocalZOrder(0);
    // Going to 0 and back counts as two changes, so a now ranks as a later arrival than c although
    // its z is 1 again.
    a->setLocalZOrder(1);
    // If this call renumbered c, the order would be b, a, c instead of the expected b, c, a.
    c->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));

    // Large z values keep their order.
    b->setLocalZOrder(1000000001);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren().back(), b);
}

TEST(Node, TransformsRoundTripThroughParents)
{
    TestEngine engine;
    Node* parent = Node::create();
    parent->setPosition(100.0f, 50.0f);
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setContentSize(Size(10.0f, 20.0f));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5.0f, 5.0f);
    child->setRotation(90.0f);
    parent->addChild(child);

    // Positive rotation turns clockwise: the content's top-right corner ends up bottom right of the centre.
    const Vec2 corner = child->convertToWorldSpace(Vec2(10.0f, 20.0f));
    // The corner lies (5, 10) from the anchor. A clockwise quarter turn makes that (10, -5), the
    // child's position adds (5, 5) for (15, 0), and the parent's scale and position give (130,
    // 50).
    EXPECT_NEAR(corner.x, 100.0f + 2.0f * (5.0f + 10.0f), 1e-3f);
    EXPECT_NEAR(corner.y, 50.0f + 2.0f * (5.0f - 5.0f), 1e-3f);
    const Vec2 back = child->convertToNodeSpace(corner);
    EXPECT_NEAR(back.x, 10.0f, 1e-3f);
    EXPECT_NEAR(back.y, 20.0f, 1e-3f);

    // The box is in the parent's space: the quarter turn swaps 10x20 into 20x10, and the parent's
    // scale of 2 is not applied. In world space it would be 40x20.
    const Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 10.0f, 1e-3f);
}

TEST(Node, NegativeScaleMirrorsAndUniformGetterAnswersX)
{
    TestEngine engine;
    Node* node = Node::create();
    node->setContentSize(Size(10.0f, 10.0f));
    node->setScale(-1.0f, 2.0f);
    EXPECT_EQ(node->getScale(), -1.0f);
    // The default anchor is the node's origin, so a negative x scale flips the content to the left
    // of it: 10 * -1 = -10, while y becomes 10 * 2 = 20.
    const Vec2 p = node->convertToWorldSpace(Vec2(10.0f, 10.0f));
    EXPECT_FLOAT_EQ(p.x, -10.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
}

TEST(Node, CascadeOpacityAndColour)
{
    TestEngine engine;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "cascading is off by default";
    // Switching the cascade on updates children that are already attached, without the opacity
    // being set again.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST(Node, UserObjectIsRetainedAndReleased)
{
    TestEngine engine;
    Node* holder = Node::create();
    // Keeps the holder alive through the step below, which empties the autorelease pool.
    holder->retain();
    Node* object = Node::create();
    WeakPtr<Node> weak(object);
    holder->setUserObject(object);
    engine.step();
    // After that step the pool no longer holds the object, so only the holder's reference can be
    // keeping it.
    EXPECT_TRUE(weak);
    holder->setUserObject(nullptr);
    // Clearing the user object drops the last reference, and the weak pointer empties at once
    // rather than at the end of a frame.
    EXPECT_FALSE(weak);
    holder->release();
}

TEST(Node, PositionSetterOverrideIsNotCalledByAxisSetters)
{
    // Counts calls to the virtual setter. Declaring this one overload hides the two-float overload
    // of Node from calls made through a Counting pointer.
    struct Counting : Node
    {
        int calls = 0;
        void setPosition(const Vec2& p) override
        {
            ++calls;
            Node::setPosition(p);
        }
    };
    TestEngine engine;
    // Made with new and never put in the autorelease pool, so the release at the end of the test
    // is what frees it.
    auto* node = new Counting();
    node->setPositionX(3.0f);
    node->setPositionY(4.0f);
    EXPECT_EQ(node->calls, 0);
    EXPECT_EQ(node->getPosition(), Vec2(3.0f, 4.0f));
    // The cast makes the hidden two-float overload visible again. That overload does go through
    // the virtual setter, so the count rises to 1.
    static_cast<Node*>(node)->setPosition(1.0f, 2.0f);
    EXPECT_EQ(node->calls, 1);
    node->release();
}

// A node's own timer calls and the scheduler's calls by address reach the same entry, whichever made it.
TEST(Node, TimersReachTheSameEntryByNodeAndByAddress)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    struct Case
    {
        const char* label;
        bool isMadeByNode;
    };
    const Case cases[] = {{"made by the node", true}, {"made by address", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = Node::create();
        scene->addChild(node);
        // The callback refers to this loop variable, so the node's timers have to be gone before
        // the iteration ends.
        int runs = 0;
        auto count = [&runs](float) { ++runs; };
        if (c.isMadeByNode)
            node->schedule(count, 0.0f, "k");
        else
            scheduler->schedule(count, node, 0.0f, false, "k");
        EXPECT_TRUE(node->isScheduled("k"));
        EXPECT_TRUE(scheduler->isScheduled("k", node));

        node->pause();
        EXPECT_TRUE(scheduler->isTargetPaused(node));
        engine.step();
        EXPECT_EQ(0, runs);
        node->resume();
        engine.step();
        EXPECT_EQ(1, runs);

        // Unscheduled the other way than it was made, then made again by the node.
        if (c.isMadeByNode)
            scheduler->unscheduleAllForTarget(node);
        else
            node->unscheduleAllCallbacks();
        EXPECT_FALSE(node->isScheduled("k"));
        engine.step();
        EXPECT_EQ(1, runs);
        node->schedule(count, 0.0f, "k");
        engine.step();
        EXPECT_EQ(2, runs);
        // Taking the node off its parent ends its timers, which the unchanged count confirms. It
        // also keeps the callback from outliving runs.
        node->removeFromParent();
        engine.step();
        EXPECT_EQ(2, runs);
    }
}

// A timer's callback destroys other nodes that hold timers: the dead nodes' timers never run, not even later
// in the same tick, and the rest keep their order.
TEST(Node, NodesWithTimersDestroyedDuringATick)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    std::vector<std::string> trace;
    std::vector<Node*> nodes;
    for (const char* name : {"a", "b", "c", "d"})
    {
        Node* node = Node::create();
        node->setName(name);
        scene->addChild(node);
        nodes.push_back(node);
    }
    for (Node* node : nodes)
    {
        // Copied into the callback, so a timer never has to read the name from a node that may be
        // gone.
        const std::string name = node->getName();
        node->schedule([&trace, name](float) { trace.push_back(name); }, 0.0f, "tick");
    }
    Node* b = nodes[1];
    Node* c = nodes[2];
    // Runs once, since repeat is 0. It is scheduled last but belongs to the first node, and a
    // node's timers run together, so "kill" comes right after "a" and ahead of b and c in the same
    // tick.
    nodes[0]->schedule(
        [&trace, b, c](float) {
            trace.push_back("kill");
            b->removeFromParent();
            c->removeFromParent();
        },
        0.0f, 0, 0.0f, "kill");
    engine.step();
    EXPECT_EQ((std::vector<std::string>{"a", "kill", "d"}), trace);
    trace.clear();
    engine.step();
    EXPECT_EQ((std::vector<std::string>{"a", "d"}), trace);
    // Ends the timers of the two remaining nodes while trace, which they hold by reference, still
    // exists.
    scene->removeAllChildren();
}
