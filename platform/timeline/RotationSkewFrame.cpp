/*
 * Turns a node's two skews toward the next rotation skew keyframe, each by its own distance fixed
 * on entering and scaled by the same eased progress.
 */
#include "platform/timeline/RotationSkewFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

RotationSkewFrame* RotationSkewFrame::create()
{
    return autoreleaseIfInitialised(new RotationSkewFrame(), true);
}

void RotationSkewFrame::onEnter(Keyframe* nextFrame, int)
{
    const auto* next = dynamic_cast<const RotationSkewFrame*>(nextFrame);
    // Plain subtraction, with no wrap at a full turn: 350 to 10 gives -340, a turn back through
    // 180.
    m_distanceX = next ? next->m_skewX - m_skewX : 0.0f;
    m_distanceY = next ? next->m_skewY - m_skewY : 0.0f;
}

void RotationSkewFrame::onApply(float easedProgress)
{
    Node* node = getNode();
    if (!node)
        return;
    node->setRotationSkewX(m_skewX + m_distanceX * easedProgress);
    node->setRotationSkewY(m_skewY + m_distanceY * easedProgress);
}

RotationSkewFrame* RotationSkewFrame::clone() const
{
    RotationSkewFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_skewX = m_skewX;
    copy->m_skewY = m_skewY;
    return copy;
}

} // namespace engine
