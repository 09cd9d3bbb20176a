/*
 * Turns frame times into progress from 0 to 1 for update().
 */
#include "platform/actions/ActionInterval.h"

#include <algorithm>

namespace engine
{

ActionInterval::ActionInterval(float duration)
{
    m_duration = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0f;
    m_isFirstStep = true;
}

void ActionInterval::step(float dt)
{
    if (m_isFirstStep)
        m_isFirstStep = false;
    else
        m_elapsed += dt;
    // With duration 2 and dt 0.5, progress runs 0, 0.25, 0.5, 0.75, 1. Zero duration skips the
    // division.
    const float progress = m_duration > 0.0f ? std::min(1.0f, std::max(0.0f, m_elapsed / m_duration)) : 1.0f;
    update(progress);
}

bool ActionInterval::isDone() const
{
    // Without the first-step test a zero-duration action would count as done before applying
    // anything, since 0 >= 0.
    return !m_isFirstStep && m_elapsed >= m_duration;
}

} // namespace engine
