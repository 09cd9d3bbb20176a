/*
 * Adds a repeating parabola to a straight path, both computed from progress alone. The variant
 * with a fixed destination fills in the delta at start and inherits the rest.
 */
#include "platform/actions/JumpBy.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace engine
{

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

Vec2 JumpBy::offsetAt(float progress) const
{
    // Each jump is the parabola 4h * f * (1 - f) over its share f of the way.
    float share = std::fmod(progress * static_cast<float>(m_jumps), 1.0f);
    // fmod keeps the sign of its input, so a negative progress is wrapped back into the jump's
    // range.
    if (share < 0.0f)
        share += 1.0f;
    // With 2 jumps, progress 0.625 gives share 0.25 and a lift of 0.75 times the height.
    const float lift = m_height * 4.0f * share * (1.0f - share);
    return Vec2(m_delta.x * progress, m_delta.y * progress + lift);
}

JumpBy* JumpBy::clone() const
{
    return create(m_duration, m_delta, m_height, m_jumps);
}

JumpBy* JumpBy::reverse() const
{
    // The parabola is symmetric, so only the delta changes sign.
    return create(m_duration, -m_delta, m_height, m_jumps);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    m_delta = m_endPosition - target->getPosition();
}

JumpTo* JumpTo::clone() const
{
    return create(m_duration, m_endPosition, m_height, m_jumps);
}

} // namespace engine
