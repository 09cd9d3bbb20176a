/*
 * Builds a node tied to its owner by the parent link alone, outside the owner's child list, and
 * draws the two in a fixed order.
 */
#include "framework/nodes/VKLayerProtectedNode.h"

VKLayerProtectedNode* VKLayerProtectedNode::create(engine::Node* owner)
{
    auto* node = new VKLayerProtectedNode();
    if (!engine::autoreleaseIfInitialised(node, node->init()))
        return nullptr;
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    node->m_parent = owner;
    // An owner already on stage has had its own onEnter, so a node made late catches up here.
    if (owner && owner->isRunning())
    {
        node->onEnter();
        if (owner->hasEnterTransitionFinished())
            node->onEnterTransitionDidFinish();
    }
    return node;
}

void VKLayerProtectedNode::dropOwner()
{
    m_parent = nullptr;
}

void VKLayerProtectedNode::visitInOrder(engine::Node* owner, VKLayerProtectedNode* protectedNode,
    engine::Renderer* renderer, const engine::AffineTransform& ownerWorld, bool transformChanged)
{
    owner->sortAllChildren();
    const std::vector<engine::Node*>& children = owner->getChildren();
    size_t i = 0;
    // i carries over into the second loop: with z orders -1, 0 and 3 it stops at 1, and the owner
    // draws after the first child.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        children[i]->visit(renderer, ownerWorld, transformChanged);
    owner->draw(renderer, ownerWorld, transformChanged);
    if (protectedNode)
        protectedNode->visit(renderer, ownerWorld, transformChanged);
    for (; i < children.size(); ++i)
        children[i]->visit(renderer, ownerWorld, transformChanged);
}
