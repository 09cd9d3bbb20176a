/*
 * Checks that FlipX flips a sprite at the next engine step, has no effect on a node that is not a
 * sprite, and can be undone by running its reverse.
 */
#include "platform/actions/ActionInstant.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(FlipX, FlipsASpriteAtTheNextTickAndLeavesOtherNodesAlone)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Sprite* sprite = Sprite::create("base/none.png");
    ASSERT_NE(sprite, nullptr);
    Node* plain = Node::create();
    scene->addChild(sprite);
    scene->addChild(plain);

    sprite->runAction(FlipX::create(true));
    plain->runAction(FlipX::create(true));
    EXPECT_FALSE(sprite->isFlippedX()) << "instant actions wait for the tick";
    engine.step();
    EXPECT_TRUE(sprite->isFlippedX());
    // The plain node must not be mirrored through a negative scale as a substitute.
    EXPECT_EQ(plain->getScaleX(), 1.0f);

    sprite->runAction(FlipX::create(true)->reverse());
    engine.step();
    EXPECT_FALSE(sprite->isFlippedX());
}
