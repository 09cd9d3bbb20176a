/*
 * Interpolates opacity from the value read at start, so a fade can begin at any level. The in and
 * out variants only fix the end value and reverse into each other. Such a reverse starts from the
 * opacity found then, not from the opposite extreme.
 */
#include "platform/actions/FadeTo.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace engine
{

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startOpacity = target->getOpacity();
}

void FadeTo::update(float progress)
{
    if (!m_target)
        return;
    // Truncated like a byte cast; clamped because easings overshoot.
    const float value = m_startOpacity + (static_cast<float>(m_endOpacity) - m_startOpacity) * progress;
    // From 0 to 255, progress 1.1 gives 280.5, which is held at 255 instead of overflowing the
    // byte.
    m_target->setOpacity(static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value))));
}

FadeTo* FadeTo::clone() const
{
    return create(m_duration, m_endOpacity);
}

FadeIn* FadeIn::create(float duration)
{
    return autoreleased(new FadeIn(duration));
}

FadeIn* FadeIn::clone() const
{
    return create(m_duration);
}

FadeTo* FadeIn::reverse() const
{
    return FadeOut::create(m_duration);
}

FadeOut* FadeOut::create(float duration)
{
    return autoreleased(new FadeOut(duration));
}

FadeOut* FadeOut::clone() const
{
    return create(m_duration);
}

FadeTo* FadeOut::reverse() const
{
    return FadeIn::create(m_duration);
}

} // namespace engine
