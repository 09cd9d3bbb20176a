/*
 * Blends a node's colour channel by channel from the colour read at start to the end colour. Each
 * update works from the stored start colour, so the truncation to whole bytes does not add up over
 * the frames.
 */
#include "platform/actions/TintTo.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace engine
{

namespace
{

// Truncated like a byte cast; clamped because easings overshoot.
uint8_t channelAt(uint8_t from, uint8_t to, float progress)
{
    // From 10 to 13 at progress 0.5 gives 11.5, stored as 11. From 0 to 255 at 1.1 gives 280.5,
    // which is held at 255, as converting a float outside the byte range is undefined.
    const float value = from + (static_cast<float>(to) - from) * progress;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return autoreleased(new TintTo(duration, color));
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return create(duration, Color3B(red, green, blue));
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startColor = target->getColor();
}

void TintTo::update(float progress)
{
    if (!m_target)
        return;
    m_target->setColor(Color3B(channelAt(m_startColor.r, m_endColor.r, progress),
                               channelAt(m_startColor.g, m_endColor.g, progress),
                               channelAt(m_startColor.b, m_endColor.b, progress)));
}

TintTo* TintTo::clone() const
{
    return create(m_duration, m_endColor);
}

} // namespace engine
