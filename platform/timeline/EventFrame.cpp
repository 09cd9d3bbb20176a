/*
 * Hands itself to the owning timeline action on entering and changes no node property.
 */
#include "platform/timeline/EventFrame.h"

#include "platform/timeline/ActionTimeline.h"
#include "platform/timeline/NodeTimeline.h"

namespace engine
{

EventFrame* EventFrame::create()
{
    return autoreleaseIfInitialised(new EventFrame(), true);
}

void EventFrame::onEnter(Keyframe*, int)
{
    ActionTimeline* action = getTimeline() ? getTimeline()->getActionTimeline() : nullptr;
    // Both ends count: in a range of 10 to 20, a keyframe at 5 entered by a jump to 12 stays
    // silent.
    if (!action || getFrameIndex() < action->getStartFrame() || getFrameIndex() > action->getEndFrame())
        return;
    action->emitFrameEvent(this);
}

EventFrame* EventFrame::clone() const
{
    EventFrame* copy = create();
    copy->copyFrameProperties(*this);
    copy->m_event = m_event;
    return copy;
}

} // namespace engine
