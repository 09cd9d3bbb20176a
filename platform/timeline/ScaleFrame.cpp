/*
 * Scales a node toward the next scale keyframe, with a separate distance per axis fixed on
 * entering.
 */
#include "platform/timeline/ScaleFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

ScaleFrame* ScaleFrame::create()
{
    return autoreleaseIfInitialised(new ScaleFrame(), true);
}

void ScaleFrame::onEnter(Keyframe* nextFrame, int)
{
    const auto* next = dynamic_cast<const ScaleFrame*>(nextFrame);
    m_distanceX = next ? next->m_scaleX - m_scaleX : 0.0f;
    m_distanceY = next ? next->m_scaleY - m_scaleY : 0.0f;
}

void ScaleFrame::onApply(float easedProgress)
{
    // Nothing is clamped, so an overshooting curve shows: scale 1 to 2 at eased progress 1.1 sets
    // 2.1.
    if (Node* node = getNode())
        node->setScale(m_scaleX + m_distanceX * easedProgress, m_scaleY + m_distanceY * easedProgress);
}

ScaleFrame* ScaleFrame::clone() const
{
    ScaleFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_scaleX = m_scaleX;
    copy->m_scaleY = m_scaleY;
    return copy;
}

} // namespace engine
