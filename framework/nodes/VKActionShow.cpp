/*
 * Shows a fixed node, held by a reference from construction to destruction; a clone takes its own
 * reference, so each action releases exactly what it retained.
 */
#include "framework/nodes/VKActionShow.h"

#include "platform/scene/Node.h"

VKActionShow* VKActionShow::create(engine::Node* node)
{
    return engine::autoreleaseIfInitialised(new VKActionShow(node), true);
}

VKActionShow::VKActionShow(engine::Node* node) : m_node(node)
{
    if (m_node)
        m_node->retain();
}

VKActionShow::~VKActionShow()
{
    if (m_node)
        m_node->release();
}

void VKActionShow::update(float progress)
{
    if (m_node)
        m_node->setVisible(true);
}

VKActionShow* VKActionShow::clone() const
{
    return create(m_node);
}
