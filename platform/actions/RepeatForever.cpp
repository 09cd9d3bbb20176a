#include "platform/actions/RepeatForever.h"

#include "platform/actions/ActionInterval.h"
#include "platform/actions/Autoreleased.h"
#include "platform/log/Log.h"

namespace engine
{

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action)
    {
        ENGINE_LOG("RepeatForever::create: null action");
        return nullptr;
    }
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(ActionInterval* action) : m_inner(action)
{
    m_inner->retain();
}

RepeatForever::~RepeatForever()
{
    m_inner->release();
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt)
{
    const unsigned int run = getRunId();
    m_inner->step(dt);
    while (getRunId() == run && m_inner->isDone())
    {
        const float leftover = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // Zero-length runs wait for the next frame, or one frame would never end.
        if (m_inner->getDuration() <= 0.0f)
            return;
        // The restart's first step applies the start state; the leftover time then carries on from there.
        m_inner->step(0.0f);
        if (getRunId() != run || leftover <= 0.0f)
            return;
        m_inner->step(leftover);
    }
}

RepeatForever* RepeatForever::clone() const
{
    return create(m_inner->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    ActionInterval* inner = m_inner->reverse();
    return inner ? create(inner) : nullptr;
}

} // namespace engine
