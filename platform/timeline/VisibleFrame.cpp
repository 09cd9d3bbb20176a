/*
 * Switches a node's visibility once per entry; without an onApply override, later steps of the
 * span do not set it again.
 */
#include "platform/timeline/VisibleFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

VisibleFrame* VisibleFrame::create()
{
    return autoreleaseIfInitialised(new VisibleFrame(), true);
}

void VisibleFrame::onEnter(Keyframe*, int)
{
    if (Node* node = getNode())
        node->setVisible(m_isVisible);
}

VisibleFrame* VisibleFrame::clone() const
{
    VisibleFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_isVisible = m_isVisible;
    return copy;
}

} // namespace engine
