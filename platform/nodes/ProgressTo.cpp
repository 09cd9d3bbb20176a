/*
 * Animates a percentage relative to where the timer stands: starting samples the current value,
 * and updates then set a linear blend from that value to the target.
 */
#include "platform/nodes/ProgressTo.h"

#include "platform/log/Log.h"
#include "platform/nodes/ProgressTimer.h"

namespace engine
{

ProgressTo* ProgressTo::create(float duration, float percentage)
{
    ProgressTo* action = new ProgressTo(duration, percentage);
    action->autorelease();
    return action;
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const ProgressTimer* timer = dynamic_cast<ProgressTimer*>(target);
    if (!timer)
        ENGINE_LOG("ProgressTo: the target is no progress timer");
    // Read afresh at each start: a timer at 40 heading for 100 shows 70 at progress 0.5.
    m_from = timer ? timer->getPercentage() : 0.0f;
}

void ProgressTo::update(float progress)
{
    if (ProgressTimer* timer = dynamic_cast<ProgressTimer*>(m_target))
        timer->setPercentage(m_from + (m_to - m_from) * progress);
}

ProgressTo* ProgressTo::clone() const
{
    return create(m_duration, m_to);
}

} // namespace engine
