/*
 * Blends a node's colour toward the next colour keyframe, whose value is captured on entering and
 * used by each apply of the span.
 */
#include "platform/timeline/ColorFrame.h"

#include "platform/scene/Node.h"

namespace engine
{

ColorFrame* ColorFrame::create()
{
    return autoreleaseIfInitialised(new ColorFrame(), true);
}

void ColorFrame::onEnter(Keyframe* nextFrame, int)
{
    const auto* next = dynamic_cast<const ColorFrame*>(nextFrame);
    m_nextColor = next ? next->m_color : m_color;
}

void ColorFrame::onApply(float easedProgress)
{
    Node* node = getNode();
    if (!node)
        return;
    Color3B color;
    // Each channel is blended and rounded by itself: red from 0 to 255 at progress 0.5 gives
    // 127.5, stored as 128.
    color.r = tweenByte(m_color.r, m_nextColor.r, easedProgress);
    color.g = tweenByte(m_color.g, m_nextColor.g, easedProgress);
    color.b = tweenByte(m_color.b, m_nextColor.b, easedProgress);
    node->setColor(color);
}

ColorFrame* ColorFrame::clone() const
{
    ColorFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_color = m_color;
    return copy;
}

} // namespace engine
