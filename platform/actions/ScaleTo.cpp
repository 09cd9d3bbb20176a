/*
 * Moves a node's x and y scales in a straight line from the values read at start to the end
 * values. ScaleBy reuses that update unchanged and only replaces the end values at each start,
 * once the start scales are known.
 */
#include "platform/actions/ScaleTo.h"

#include "platform/actions/Autoreleased.h"
#include "platform/log/Log.h"
#include "platform/scene/Node.h"

namespace engine
{

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float progress)
{
    if (!m_target)
        return;
    // An overshooting progress goes past the end: from 1 to 2, progress 1.1 sets 2.1.
    m_target->setScaleX(m_startX + (m_endX - m_startX) * progress);
    m_target->setScaleY(m_startY + (m_endY - m_startY) * progress);
}

ScaleTo* ScaleTo::clone() const
{
    return create(m_duration, m_endX, m_endY);
}

ScaleBy* ScaleBy::create(float duration, float factor)
{
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY)
{
    return autoreleased(new ScaleBy(duration, factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target)
{
    // The base call fills m_startX and m_startY, so it has to come before the products. They are
    // taken anew at each start: factor 2 run twice from scale 1 ends at 2, then at 4.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

ScaleBy* ScaleBy::clone() const
{
    // Copies the factors, since m_endX and m_endY hold products of one particular target after a
    // start.
    return create(m_duration, m_factorX, m_factorY);
}

ScaleBy* ScaleBy::reverse() const
{
    if (m_factorX == 0.0f || m_factorY == 0.0f)
    {
        ENGINE_LOG("ScaleBy::reverse: no reverse of a zero factor (%f, %f)", m_factorX, m_factorY);
        return nullptr;
    }
    return create(m_duration, 1.0f / m_factorX, 1.0f / m_factorY);
}

} // namespace engine
