/*
 * Checks where ParallaxNode puts its children, which it works out during visit() from its position
 * in the world, a static visit offset, and the ratio and offset given to addChild(). Tests
 * therefore set the positions first, visit, and then read the child's position.
 */
#include "platform/nodes/ParallaxNode.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(ParallaxNode, PlacesChildrenByRatioAndVisitOffset)
{
    TestEngine engine;
    struct Case
    {
        const char* label;
        Vec2 parentPosition;
        Vec2 nodePosition;
        // Added to the node's world position to give abs: 100 - 30 = 70, so x is -70 + 35 + 10 =
        // -25. With the parent moved, abs is 60 + 100 = 160 and x is -160 + 80 + 10 = -70.
        Vec2 visitOffset;
        Vec2 expected;
    };
    // Child ratio (0.5, 0), offset (10, 20): x = -abs + abs / 2 + 10, y = -abs + 20.
    const Case cases[] = {
        {"at rest", Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(10, 20)},
        {"node moved", Vec2(0, 0), Vec2(100, 40), Vec2(0, 0), Vec2(-40, -20)},
        {"parent moved too", Vec2(60, 0), Vec2(100, 0), Vec2(0, 0), Vec2(-70, 20)},
        {"visit offset", Vec2(0, 0), Vec2(100, 0), Vec2(-30, 0), Vec2(-25, 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Node* parent = Node::create();
        ParallaxNode* parallax = ParallaxNode::create();
        Node* child = Node::create();
        parallax->addChild(child, 0, Vec2(0.5f, 0.0f), Vec2(10, 20));
        parent->addChild(parallax);
        parent->setPosition(c.parentPosition);
        parallax->setPosition(c.nodePosition);
        ParallaxNode::setVisitOffset(c.visitOffset);
        parent->visit(nullptr, AffineTransform::IDENTITY, true);
        EXPECT_EQ(child->getPosition(), c.expected);
    }
    // The offset is static and outlives this engine, so it is reset for later tests.
    ParallaxNode::setVisitOffset(Vec2::ZERO);
}

TEST(ParallaxNode, RemovedChildIsNoLongerPlaced)
{
    TestEngine engine;
    ParallaxNode* parallax = ParallaxNode::create();
    Node* child = Node::create();
    // Keeps the child alive after its parent lets go of it.
    child->retain();
    parallax->addChild(child, 0, Vec2(1, 1), Vec2::ZERO);
    child->removeFromParent();
    parallax->setPosition(50, 50);
    // Set after the removal: with ratio (1, 1) and no offset, a child still being placed would end
    // at (0, 0).
    child->setPosition(3, 4);
    parallax->visit(nullptr, AffineTransform::IDENTITY, true);
    EXPECT_EQ(child->getPosition(), Vec2(3, 4));
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
    child->release();
}

} // namespace
} // namespace engine
