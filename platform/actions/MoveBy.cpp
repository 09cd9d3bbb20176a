/*
 * Builds straight moves, whose reverse just negates the offset. The variant with a fixed
 * destination recomputes its offset at each start, so a rerun from elsewhere still ends at the
 * same point.
 */
#include "platform/actions/MoveBy.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

namespace engine
{

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    return autoreleased(new MoveBy(duration, delta));
}

MoveBy* MoveBy::clone() const
{
    return create(m_duration, m_delta);
}

MoveBy* MoveBy::reverse() const
{
    return create(m_duration, -m_delta);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    m_delta = m_endPosition - target->getPosition();
}

MoveTo* MoveTo::clone() const
{
    return create(m_duration, m_endPosition);
}

} // namespace engine
