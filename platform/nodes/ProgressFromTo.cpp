/*
 * Moves a progress timer's percentage linearly between two values over the action's duration. A
 * target of another type is logged at the start and then ignored by each update. clone and reverse
 * build fresh actions from the stored settings, whatever the progress so far.
 */
#include "platform/nodes/ProgressFromTo.h"

#include "platform/log/Log.h"
#include "platform/nodes/ProgressTimer.h"

namespace engine
{

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    ProgressFromTo* action = new ProgressFromTo(duration, fromPercentage, toPercentage);
    action->autorelease();
    return action;
}

void ProgressFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!dynamic_cast<ProgressTimer*>(target))
        ENGINE_LOG("ProgressFromTo: the target is no progress timer");
}

void ProgressFromTo::update(float progress)
{
    // From 20 to 80, a progress of 0.25 sets 35.
    if (ProgressTimer* timer = dynamic_cast<ProgressTimer*>(m_target))
        timer->setPercentage(m_from + (m_to - m_from) * progress);
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return create(m_duration, m_from, m_to);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return create(m_duration, m_to, m_from);
}

} // namespace engine
