/*
 * Fades a node between opacity keyframes: entering captures the target opacity, and each apply
 * then blends from this keyframe's own value toward it.
 */
#include "platform/timeline/AlphaFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

AlphaFrame* AlphaFrame::create()
{
    return autoreleaseIfInitialised(new AlphaFrame(), true);
}

void AlphaFrame::onEnter(Keyframe* nextFrame, int)
{
    // A null or different kind of successor fails the cast, and the opacity holds.
    const auto* next = dynamic_cast<const AlphaFrame*>(nextFrame);
    m_nextAlpha = next ? next->m_alpha : m_alpha;
}

void AlphaFrame::onApply(float easedProgress)
{
    if (Node* node = getNode())
        node->setOpacity(tweenByte(m_alpha, m_nextAlpha, easedProgress));
}

AlphaFrame* AlphaFrame::clone() const
{
    AlphaFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_alpha = m_alpha;
    return copy;
}

} // namespace engine
