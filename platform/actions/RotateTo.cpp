/*
 * Turns a node to a given angle by way of a start angle and a signed difference, both worked out
 * once when the action starts. The updates then only interpolate between them, for the rotation or
 * for the two skews.
 */
#include "platform/actions/RotateTo.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace engine
{

namespace
{

// Start reduced modulo 360 (fmod keeps the sign), difference wrapped into [-180, 180].
void shortestTurn(float start, float end, float& reducedStart, float& diff)
{
    reducedStart = std::fmod(start, 360.0f);
    // A start of 730 reduces to 10; with end 350 the difference 340 becomes -20, so the turn runs
    // from 10 back to -10, which looks the same as 350.
    diff = end - reducedStart;
    if (diff > 180.0f)
        diff -= 360.0f;
    if (diff < -180.0f)
        diff += 360.0f;
}

} // namespace

RotateTo* RotateTo::create(float duration, float degrees)
{
    return autoreleased(new RotateTo(duration, degrees, degrees, false));
}

RotateTo* RotateTo::create(float duration, float degreesX, float degreesY)
{
    return autoreleased(new RotateTo(duration, degreesX, degreesY, true));
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Dropping whole turns from the start does not show, because the first update sets an angle
    // that looks the same.
    shortestTurn(target->getRotationSkewX(), m_endX, m_startX, m_diffX);
    shortestTurn(target->getRotationSkewY(), m_endY, m_startY, m_diffY);
}

void RotateTo::update(float progress)
{
    if (!m_target)
        return;
    if (!m_isSkew)
    {
        m_target->setRotation(m_startX + m_diffX * progress);
        return;
    }
    m_target->setRotationSkewX(m_startX + m_diffX * progress);
    m_target->setRotationSkewY(m_startY + m_diffY * progress);
}

RotateTo* RotateTo::clone() const
{
    return autoreleased(new RotateTo(m_duration, m_endX, m_endY, m_isSkew));
}

} // namespace engine
