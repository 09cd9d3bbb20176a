/*
 * Tests the show, hide and z-order actions. Show and hide change the node handed to create,
 * whichever node runs them, while the z-order action changes its own target. A show action also
 * owns its node until it has run, so the node may leave the scene in the meantime.
 */
#include "framework/nodes/VKActionShow.h"

#include "framework/nodes/VKActionHide.h"
#include "framework/nodes/VKActionSetZOrder.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

TEST(VKActionShow, ShowAndHideTouchTheGivenNodeNotTheTarget)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    for (bool show : {true, false})
    {
        SCOPED_TRACE(show ? "show" : "hide");
        engine::Node* given = engine::Node::create();
        engine::Node* target = engine::Node::create();
        scene->addChild(given);
        scene->addChild(target);
        // Both nodes start in the opposite state, so a change to the wrong one would be seen.
        given->setVisible(!show);
        target->setVisible(!show);
        // The casts give both branches of the conditional one common pointer type.
        target->runAction(show ? static_cast<engine::Action*>(VKActionShow::create(given))
                               : static_cast<engine::Action*>(VKActionHide::create(given)));
        engine.step();
        EXPECT_EQ(given->isVisible(), show);
        EXPECT_EQ(target->isVisible(), !show);
    }
}

TEST(VKActionShow, GivenNodeRemovedBeforeTheStepIsStillSafe)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    engine::Node* given = engine::Node::create();
    scene->addChild(given);
    given->setVisible(false);
    // A weak pointer adds no reference, so it turns empty as soon as the last owner lets go.
    engine::WeakPtr<engine::Node> watch(given);
    scene->runAction(VKActionShow::create(given));
    given->removeFromParent();
    // Kept by the action until it has run.
    EXPECT_TRUE(watch);
    // Running the action ends its hold on the node, which nobody else owns by then.
    engine.step();
    EXPECT_FALSE(watch);
}

TEST(VKActionShow, SetZOrderSetsTheTargetsLocalZ)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    node->runAction(VKActionSetZOrder::create(12));
    engine.step();
    EXPECT_EQ(node->getLocalZOrder(), 12);
}

} // namespace
