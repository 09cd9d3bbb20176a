/*
 * Evaluates a cubic curve as an offset from the start position. The absolute variant keeps its
 * given points apart and derives the offsets from them at each start, so the inherited evaluation
 * serves both.
 */
#include "platform/actions/BezierBy.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

namespace engine
{

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierBy(duration, config));
}

Vec2 BezierBy::offsetAt(float t) const
{
    // The start point is the origin, so its term drops out.
    const float u = 1.0f - t;
    return m_config.controlPoint1 * (3.0f * t * u * u) + m_config.controlPoint2 * (3.0f * t * t * u) +
           m_config.endPosition * (t * t * t);
}

BezierBy* BezierBy::clone() const
{
    return create(m_duration, m_config);
}

BezierBy* BezierBy::reverse() const
{
    const BezierConfig& c = m_config;
    // The old end becomes the origin, so the control points swap and shift: end 10 with controls 2
    // and 8 gives end -10 with controls -2 and -8.
    return create(m_duration, BezierConfig{-c.endPosition, c.controlPoint2 - c.endPosition,
                                           c.controlPoint1 - c.endPosition});
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierTo(duration, config));
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    const Vec2 start = target->getPosition();
    m_config = BezierConfig{m_toConfig.endPosition - start, m_toConfig.controlPoint1 - start,
                            m_toConfig.controlPoint2 - start};
}

BezierTo* BezierTo::clone() const
{
    // Passes the absolute points, since m_config holds offsets from one particular start.
    return create(m_duration, m_toConfig);
}

} // namespace engine
