/*
 * Hides a fixed node, held by a reference from construction to destruction; a clone takes its own
 * reference, so each action releases exactly what it retained.
 */
#include "framework/nodes/VKActionHide.h"

#include "platform/scene/Node.h"

VKActionHide* VKActionHide::create(engine::Node* node)
{
    return engine::autoreleaseIfInitialised(new VKActionHide(node), true);
}

VKActionHide::VKActionHide(engine::Node* node) : m_node(node)
{
    if (m_node)
        m_node->retain();
}

VKActionHide::~VKActionHide()
{
    if (m_node)
        m_node->release();
}

void VKActionHide::update(float progress)
{
    if (m_node)
        m_node->setVisible(false);
}

VKActionHide* VKActionHide::clone() const
{
    return create(m_node);
}
