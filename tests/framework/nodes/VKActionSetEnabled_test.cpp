/*
 * Runs the set-enabled and set-user-tag actions on a framework node and on a plain one, and reads
 * the results after an engine step. Both act on the node that runs them. The second argument of
 * the enabled action carries the switch down to framework children, while a user tag stays with
 * its target.
 */
#include "framework/nodes/VKActionSetEnabled.h"

#include "framework/nodes/VKActionSetUserTag.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/framework/VKTestNode.h"

#include <gtest/gtest.h>

namespace
{

TEST(VKActionSetEnabled, DisablesALayerAndTheFrameworkNodesBelowIt)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKTestNode* layer = VKTestNode::create(engine::Size(10, 10), VKBase::kInstanceLayer);
    scene->addChild(layer);
    VKTestNode* child = VKTestNode::create();
    layer->addChild(child);
    VKTestNode* grandchild = VKTestNode::create();
    child->addChild(grandchild);

    layer->runAction(VKActionSetEnabled::create(false, true));
    layer->runAction(VKActionSetUserTag::create(3.5f));
    engine.step();
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_EQ(layer->getUserTag(), 3.5f);
    // The tag did not reach the child, which still has the starting value of -1.
    EXPECT_EQ(child->getUserTag(), -1.0f);

    // Without recursion only the child is switched back on; the grandchild stays disabled from the
    // first action.
    child->runAction(VKActionSetEnabled::create(true, false));
    engine.step();
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
}

TEST(VKActionSetEnabled, PlainTargetIsLeftAlone)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    engine::Node* plain = engine::Node::create();
    scene->addChild(plain);
    // A framework node below the plain target would show it if the action searched past that
    // target.
    VKTestNode* below = VKTestNode::create();
    plain->addChild(below);
    plain->runAction(VKActionSetEnabled::create(false, true));
    plain->runAction(VKActionSetUserTag::create(2.0f));
    engine.step();
    EXPECT_TRUE(below->isEnabled());
    EXPECT_EQ(below->getUserTag(), -1.0f);
}

} // namespace
