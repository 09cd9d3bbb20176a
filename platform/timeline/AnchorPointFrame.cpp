/*
 * Sets the anchor once, as the keyframe is entered; later steps of the span reach the inherited
 * empty onApply and leave the node alone.
 */
#include "platform/timeline/AnchorPointFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

AnchorPointFrame* AnchorPointFrame::create()
{
    return autoreleaseIfInitialised(new AnchorPointFrame(), true);
}

void AnchorPointFrame::onEnter(Keyframe*, int)
{
    if (Node* node = getNode())
        node->setAnchorPoint(m_anchorPoint);
}

AnchorPointFrame* AnchorPointFrame::clone() const
{
    AnchorPointFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_anchorPoint = m_anchorPoint;
    return copy;
}

} // namespace engine
