/*
 * Moves a node along a straight line to the next position keyframe, using an offset fixed on
 * entering.
 */
#include "platform/timeline/PositionFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

PositionFrame* PositionFrame::create()
{
    return autoreleaseIfInitialised(new PositionFrame(), true);
}

void PositionFrame::onEnter(Keyframe* nextFrame, int)
{
    const auto* next = dynamic_cast<const PositionFrame*>(nextFrame);
    // From (10, 0) to (30, 8) the offset is (20, 8), and progress 0.5 shows (20, 4).
    m_distance = next ? next->m_position - m_position : Vec2();
}

void PositionFrame::onApply(float easedProgress)
{
    if (Node* node = getNode())
        node->setPosition(m_position + m_distance * easedProgress);
}

PositionFrame* PositionFrame::clone() const
{
    PositionFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_position = m_position;
    return copy;
}

} // namespace engine
