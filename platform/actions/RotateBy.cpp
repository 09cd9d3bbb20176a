/*
 * Turns a node by adding a share of a fixed angle to the angle read at start. Each update computes
 * from that start value instead of the node's current angle, so rounding does not build up, but a
 * rotation set by other code in between is overwritten.
 */
#include "platform/actions/RotateBy.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

namespace engine
{

RotateBy* RotateBy::create(float duration, float degrees)
{
    return autoreleased(new RotateBy(duration, degrees, degrees, false));
}

RotateBy* RotateBy::create(float duration, float degreesX, float degreesY)
{
    return autoreleased(new RotateBy(duration, degreesX, degreesY, true));
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The uniform form takes its start from the x skew too, and m_startY then has no effect.
    m_startX = target->getRotationSkewX();
    m_startY = target->getRotationSkewY();
}

void RotateBy::update(float progress)
{
    if (!m_target)
        return;
    if (!m_isSkew)
    {
        // From 30 degrees with a delta of 90, progress 0.5 sets 75.
        m_target->setRotation(m_startX + m_deltaX * progress);
        return;
    }
    m_target->setRotationSkewX(m_startX + m_deltaX * progress);
    m_target->setRotationSkewY(m_startY + m_deltaY * progress);
}

RotateBy* RotateBy::clone() const
{
    return autoreleased(new RotateBy(m_duration, m_deltaX, m_deltaY, m_isSkew));
}

RotateBy* RotateBy::reverse() const
{
    return autoreleased(new RotateBy(m_duration, -m_deltaX, -m_deltaY, m_isSkew));
}

} // namespace engine
