/*
 * Runs several actions side by side on one target by turning the spawn's progress into a progress
 * for each part. m_isRunning has one flag per part: startWithTarget sets it, and it is cleared
 * when the part ends early or the spawn stops, so a part is stopped once per start. Because a
 * part's update can stop or restart the spawn itself, update compares run ids before it touches
 * any more state.
 */
#include "platform/actions/Spawn.h"

#include "platform/actions/ActionList.h"
#include "platform/actions/Autoreleased.h"

#include <algorithm>

namespace engine
{

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    return autoreleased(new Spawn(upToFirstNull(actions)));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(0.0f), m_actions(actions), m_isRunning(actions.size(), false)
{
    for (FiniteTimeAction* action : m_actions)
        action->retain();
    m_duration = longestPart();
}

Spawn::~Spawn()
{
    for (FiniteTimeAction* action : m_actions)
        action->release();
}

float Spawn::longestPart() const
{
    // An empty list gives duration 0.
    float longest = 0.0f;
    for (FiniteTimeAction* action : m_actions)
        longest = std::max(longest, action->getDuration());
    return longest;
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        // All parts start before any of them is updated, so none reads a start value already
        // changed by another part's update.
        m_actions[i]->startWithTarget(target);
        m_isRunning[i] = true;
    }
    // Parts may pick their duration when they start.
    m_duration = longestPart();
}

void Spawn::stop()
{
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        if (m_isRunning[i])
        {
            // Cleared before the call, so a stop that comes back into this spawn does not stop the
            // part a second time.
            m_isRunning[i] = false;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float progress)
{
    const unsigned int run = getRunId();
    // Time is derived from progress, so an easing around the spawn also bends when the shorter
    // parts end.
    const float elapsed = progress * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        if (!m_isRunning[i])
            continue;
        FiniteTimeAction* part = m_actions[i];
        const float partDuration = part->getDuration();
        // The longest parts follow the spawn's progress as it is, overshoot included, and stop with the spawn.
        if (partDuration >= m_duration)
        {
            part->update(progress);
            if (getRunId() != run)
                return;
            continue;
        }
        // In a 4 second spawn, a 1 second part gets 0.4 at progress 0.1 and its final 1 at
        // progress 0.25. A part of zero length ends already at progress 0, without the division.
        const bool isPartEnd = progress == 1.0f || elapsed >= partDuration;
        part->update(isPartEnd ? 1.0f : elapsed / partDuration);
        // The part may have stopped or restarted this spawn.
        if (getRunId() != run)
            return;
        if (isPartEnd)
        {
            m_isRunning[i] = false;
            part->stop();
        }
    }
}

Spawn* Spawn::clone() const
{
    return create(cloneAll(m_actions));
}

Spawn* Spawn::reverse() const
{
    // Handled apart because an empty list from reverseAll means that a part could not be reversed.
    if (m_actions.empty())
        return create(m_actions);
    std::vector<FiniteTimeAction*> reversed = reverseAll(m_actions, "Spawn::reverse");
    return reversed.empty() ? nullptr : create(reversed);
}

} // namespace engine
