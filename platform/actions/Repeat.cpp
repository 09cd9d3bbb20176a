/*
 * Feeds ActionSerial the same inner action for each of its m_times parts and tells it how much
 * time the runs from a given index onward take.
 */
#include "platform/actions/Repeat.h"

#include "platform/actions/Autoreleased.h"
#include "platform/log/Log.h"

namespace engine
{

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (!action)
    {
        ENGINE_LOG("Repeat::create: null action");
        return nullptr;
    }
    return autoreleased(new Repeat(action, times));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned int times) : ActionSerial(0.0f), m_inner(action), m_times(times)
{
    m_inner->retain();
    // The total needs m_inner and m_times, which are set after the base, so the base starts with
    // duration 0.
    m_duration = getDurationFrom(0);
}

Repeat::~Repeat()
{
    m_inner->release();
}

float Repeat::getDurationFrom(size_t index) const
{
    // Three runs of a 2 second action leave (3 - 1) * 2 = 4 seconds from index 1. The guard keeps
    // the unsigned subtraction from wrapping when index is past the end.
    return index >= m_times ? 0.0f : static_cast<float>(m_times - index) * m_inner->getDuration();
}

Repeat* Repeat::clone() const
{
    return create(m_inner->clone(), m_times);
}

Repeat* Repeat::reverse() const
{
    FiniteTimeAction* inner = m_inner->reverse();
    return inner ? create(inner, m_times) : nullptr;
}

} // namespace engine
