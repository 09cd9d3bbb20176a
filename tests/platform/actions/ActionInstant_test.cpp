/*
 * Checks actions that take effect in a single frame: visibility, placement, removal and function
 * calls. Each test starts them on nodes of a running scene, ticks the scheduler and reads the node
 * or the fixture's trace. The fixture retains its nodes, so one that removes itself from the scene
 * can still be examined and added back.
 */
#include "platform/actions/ActionInstant.h"

#include "platform/actions/Sequence.h"
#include "tests/platform/actions/ActionFixture.h"

namespace engine
{
namespace
{

using ActionInstantTest = test::ActionFixture;

TEST_F(ActionInstantTest, Kinds)
{
    struct Case
    {
        const char* label;
        ActionInstant* (*make)();
        bool isVisible;
        Vec2 position;
        bool hasParent;
    };
    const Case cases[] = {
        {"Hide", []() -> ActionInstant* { return Hide::create(); }, false, Vec2(), true},
        {"Show after Hide's reverse of a Hide", []() -> ActionInstant* { return Hide::create()->reverse(); }, true,
         Vec2(), true},
        {"Place", []() -> ActionInstant* { return Place::create(Vec2(4.0f, -2.0f)); }, true, Vec2(4.0f, -2.0f), true},
        {"RemoveSelf", []() -> ActionInstant* { return RemoveSelf::create(); }, true, Vec2(), false},
        {"RemoveSelf clone", []() -> ActionInstant* { return RemoveSelf::create(false)->clone(); }, true, Vec2(),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* node = makeNode();
        // The label also sets the starting state: the one beginning with S starts hidden, so
        // becoming visible is a real change. A new label with that first letter would start hidden
        // too.
        node->setVisible(c.label[0] != 'S');
        node->runAction(c.make());
        tick();
        EXPECT_EQ(node->isVisible(), c.isVisible);
        EXPECT_EQ(node->getPosition(), c.position);
        EXPECT_EQ(node->getParent() != nullptr, c.hasParent);
    }
}

TEST_F(ActionInstantTest, RemoveSelfWithoutCleanupKeepsTheRestForWhenTheNodeIsBack)
{
    // Removal without cleanup keeps the node's actions, so the rest of the sequence still runs in
    // the same frame and is recorded as "after@1".
    m_node->runAction(Sequence::create(RemoveSelf::create(false), CallFunc::create(recorder("after")), nullptr));
    tick(2);
    EXPECT_EQ(m_node->getParent(), nullptr);
    EXPECT_EQ(m_trace, std::vector<std::string>{"after@1"});
    // An action started while the node is off the scene is held, not dropped. Frame 3 passes
    // without it, and it fires on frame 4, once the node is back.
    m_node->runAction(CallFunc::create(recorder("while away")));
    tick();
    EXPECT_EQ(m_trace.size(), 1u);
    m_scene->addChild(m_node);
    tick();
    EXPECT_EQ(m_trace, (std::vector<std::string>{"after@1", "while away@4"}));
}

TEST_F(ActionInstantTest, CallFuncCloneCopiesTheFunction)
{
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    m_node->runAction(call->clone());
    // The reverse of a call is still a call. With the clone and the original that makes three,
    // each counted through the same captured variable.
    m_node->runAction(call->reverse());
    makeNode()->runAction(call);
    // An empty function must be accepted and do nothing.
    m_node->runAction(CallFunc::create(nullptr));
    tick();
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace engine
