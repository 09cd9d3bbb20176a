/*
 * Wraps an interval action and scales the time passed to it, while start, stop and the question of
 * being done go straight through to it.
 */
#include "platform/actions/Speed.h"

#include "platform/actions/ActionInterval.h"
#include "platform/actions/Autoreleased.h"
#include "platform/log/Log.h"

namespace engine
{

Speed* Speed::create(ActionInterval* action, float speed)
{
    if (!action)
    {
        ENGINE_LOG("Speed::create: null action");
        return nullptr;
    }
    return autoreleased(new Speed(action, speed));
}

Speed::Speed(ActionInterval* action, float speed) : m_inner(action), m_speed(speed)
{
    m_inner->retain();
}

Speed::~Speed()
{
    m_inner->release();
}

void Speed::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void Speed::stop()
{
    m_inner->stop();
    Action::stop();
}

void Speed::step(float dt)
{
    // At speed 2 a frame of 0.016 seconds counts as 0.032, so a 2 second action ends after 1
    // second; speed 0 holds it where it is.
    m_inner->step(dt * m_speed);
}

bool Speed::isDone() const
{
    return m_inner->isDone();
}

Speed* Speed::clone() const
{
    // The copy takes the speed in force now, including a change made by setSpeed.
    return create(m_inner->clone(), m_speed);
}

Speed* Speed::reverse() const
{
    ActionInterval* inner = m_inner->reverse();
    return inner ? create(inner, m_speed) : nullptr;
}

} // namespace engine
