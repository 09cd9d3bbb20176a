/*
 * Attaches one lazily made protected node to an engine node class and keeps it in step with its
 * owner. Life-cycle calls, displayed opacity and displayed colour go through the engine class
 * first and then on to the protected node, which is outside the child list and has to be served
 * separately. Once the node exists, visit takes over the traversal from the engine class.
 */
#include "framework/nodes/VKLayerProtectedNodeOwner.h"

#include "framework/nodes/VKLayerProtectedNode.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Layer.h"

template <class EngineNode>
VKLayerProtectedNodeOwner<EngineNode>::~VKLayerProtectedNodeOwner()
{
    if (m_protectedNode)
    {
        // Someone else may still retain the node, so its parent link is cleared before it can
        // outlive the owner.
        m_protectedNode->dropOwner();
        m_protectedNode->release();
    }
}

template <class EngineNode>
engine::Node* VKLayerProtectedNodeOwner<EngineNode>::getProtectedNode()
{
    if (!m_protectedNode)
    {
        // create answers an autoreleased node, so the retain below is what keeps it. A failed
        // create leaves the member null and the next call tries again.
        m_protectedNode = VKLayerProtectedNode::create(this);
        if (m_protectedNode)
            m_protectedNode->retain();
    }
    return m_protectedNode;
}

template <class EngineNode>
engine::Node* VKLayerProtectedNodeOwner<EngineNode>::getOverlayNode() const
{
    return m_protectedNode;
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::onEnter()
{
    EngineNode::onEnter();
    if (m_protectedNode)
        m_protectedNode->onEnter();
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::onExit()
{
    EngineNode::onExit();
    if (m_protectedNode)
        m_protectedNode->onExit();
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::cleanup()
{
    EngineNode::cleanup();
    if (m_protectedNode)
        m_protectedNode->cleanup();
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::onEnterTransitionDidFinish()
{
    EngineNode::onEnterTransitionDidFinish();
    if (m_protectedNode)
        m_protectedNode->onEnterTransitionDidFinish();
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::onExitTransitionDidStart()
{
    EngineNode::onExitTransitionDidStart();
    if (m_protectedNode)
        m_protectedNode->onExitTransitionDidStart();
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::updateDisplayedOpacity(uint8_t parentOpacity)
{
    EngineNode::updateDisplayedOpacity(parentOpacity);
    // Read after the engine's call, so the node gets the owner's updated value as its parent
    // opacity.
    if (m_protectedNode)
        m_protectedNode->updateDisplayedOpacity(this->getDisplayedOpacity());
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::updateDisplayedColor(const engine::Color3B& parentColor)
{
    EngineNode::updateDisplayedColor(parentColor);
    if (m_protectedNode)
        m_protectedNode->updateDisplayedColor(this->getDisplayedColor());
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::setCascadeOpacityEnabled(bool enabled)
{
    EngineNode::setCascadeOpacityEnabled(enabled);
    if (m_protectedNode && !enabled)
        m_protectedNode->updateDisplayedOpacity(255);
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::setCascadeColorEnabled(bool enabled)
{
    EngineNode::setCascadeColorEnabled(enabled);
    if (m_protectedNode && !enabled)
        m_protectedNode->updateDisplayedColor(engine::Color3B::WHITE);
}

template <class EngineNode>
void VKLayerProtectedNodeOwner<EngineNode>::visit(engine::Renderer* renderer,
    const engine::AffineTransform& parentTransform, bool parentTransformChanged)
{
    if (!m_protectedNode)
    {
        EngineNode::visit(renderer, parentTransform, parentTransformChanged);
        return;
    }
    // EngineNode::visit is bypassed on this path, so the visibility test and the transform update
    // are done here.
    if (!this->isVisible())
        return;
    // Taken before the flag is cleared below, because the nodes visited afterwards must hear of
    // the change too.
    const bool changed = parentTransformChanged || this->m_isTransformChanged;
    if (changed)
        this->m_worldTransform = this->getNodeToParentTransform().concat(parentTransform);
    this->m_isTransformChanged = false;
    VKLayerProtectedNode::visitInOrder(this, m_protectedNode, renderer, this->m_worldTransform, changed);
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here; another EngineNode needs its own line.
template class VKLayerProtectedNodeOwner<engine::Layer>;
template class VKLayerProtectedNodeOwner<engine::Sprite>;
