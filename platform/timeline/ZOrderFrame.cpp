/*
 * Gives a node its local z order once per entry; the value jumps from keyframe to keyframe, as
 * onApply is not overridden.
 */
#include "platform/timeline/ZOrderFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

ZOrderFrame* ZOrderFrame::create()
{
    return autoreleaseIfInitialised(new ZOrderFrame(), true);
}

void ZOrderFrame::onEnter(Keyframe*, int)
{
    if (Node* node = getNode())
        node->setLocalZOrder(m_zOrder);
}

ZOrderFrame* ZOrderFrame::clone() const
{
    ZOrderFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_zOrder = m_zOrder;
    return copy;
}

} // namespace engine
