/*
 * Toggles visibility from progress alone, after saving the state that stop puts back.
 */
#include "platform/actions/Blink.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace engine
{

Blink* Blink::create(float duration, int blinks)
{
    return autoreleased(new Blink(duration, blinks));
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_wasVisible = target->isVisible();
}

void Blink::stop()
{
    if (m_target)
        m_target->setVisible(m_wasVisible);
    ActionInterval::stop();
}

void Blink::update(float progress)
{
    // A count of zero or less leaves visibility alone and avoids the division below.
    if (!m_target || m_blinks <= 0)
        return;
    const float slice = 1.0f / static_cast<float>(m_blinks);
    // With 2 blinks a slice is 0.5: progress 0.2 hides the target, 0.3 shows it.
    const float within = std::fmod(progress, slice);
    m_target->setVisible(within > slice / 2.0f);
}

Blink* Blink::clone() const
{
    return create(m_duration, m_blinks);
}

Blink* Blink::reverse() const
{
    return clone();
}

} // namespace engine
