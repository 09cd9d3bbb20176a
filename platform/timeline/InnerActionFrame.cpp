/*
 * Carries the settings of a nested play and copies them between keyframes, leaving onEnter to the
 * base's empty hook.
 */
#include "platform/timeline/InnerActionFrame.h"

namespace engine
{

InnerActionFrame* InnerActionFrame::create()
{
    return autoreleaseIfInitialised(new InnerActionFrame(), true);
}

InnerActionFrame* InnerActionFrame::clone() const
{
    InnerActionFrame* copy = create();
    copy->copyInnerActionProperties(*this);
    return copy;
}

// A field added to the class must be copied here too, or clones fall back to its default.
void InnerActionFrame::copyInnerActionProperties(const InnerActionFrame& source)
{
    copyFrameProperties(source);
    m_innerActionType = source.m_innerActionType;
    m_singleFrameIndex = source.m_singleFrameIndex;
    m_isEnterWithName = source.m_isEnterWithName;
    m_animationName = source.m_animationName;
    m_startFrameIndex = source.m_startFrameIndex;
    m_endFrameIndex = source.m_endFrameIndex;
}

} // namespace engine
