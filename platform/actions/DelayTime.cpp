/*
 * Creates plain waits; clone and reverse both build a new one of equal length, as waiting has no
 * direction.
 */
#include "platform/actions/DelayTime.h"

#include "platform/actions/Autoreleased.h"

namespace engine
{

DelayTime* DelayTime::create(float duration)
{
    return autoreleased(new DelayTime(duration));
}

DelayTime* DelayTime::clone() const
{
    return create(m_duration);
}

DelayTime* DelayTime::reverse() const
{
    return create(m_duration);
}

} // namespace engine
