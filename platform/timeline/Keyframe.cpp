/*
 * Holds what the keyframe kinds share: the timeline calls onEnter, then apply, which eases linear
 * progress and hands the result to the kind's onApply.
 */
#include "platform/timeline/Keyframe.h"

#include "platform/actions/ActionEase.h"
#include "platform/timeline/NodeTimeline.h"

#include <algorithm>
#include <cmath>

namespace engine
{

float Keyframe::tweenPercent(float t) const
{
    if (m_tweenType != kCustomEasing)
        return tweenTo(tweenTypeFromNumber(m_tweenType), t);
    if (m_easingPoints.size() < 4)
        return t;
    // Cubic Bezier over the Y values alone; the editor's X values only shape its own curve display.
    const float u = 1.0f - t;
    // With Y values 0, 0, 1, 1 and t 0.5 the terms are 0, 0, 0.375 and 0.125, giving 0.5.
    return u * u * u * m_easingPoints[0].y + 3.0f * u * u * t * m_easingPoints[1].y +
           3.0f * u * t * t * m_easingPoints[2].y + t * t * t * m_easingPoints[3].y;
}

Node* Keyframe::getNode() const
{
    return m_timeline ? m_timeline->getNode() : nullptr;
}

void Keyframe::onEnter(Keyframe*, int) {}

void Keyframe::apply(float progress)
{
    onApply(m_isTween ? tweenPercent(progress) : 0.0f);
}

// The timeline pointer is left out, since a copy belongs to no timeline until it is added.
void Keyframe::copyFrameProperties(const Keyframe& source)
{
    m_frameIndex = source.m_frameIndex;
    m_isTween = source.m_isTween;
    m_tweenType = source.m_tweenType;
    m_easingPoints = source.m_easingPoints;
}

void Keyframe::onApply(float) {}

uint8_t Keyframe::tweenByte(uint8_t from, uint8_t to, float easedProgress)
{
    const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * easedProgress;
    // Clamping precedes the cast: 200 to 255 at 1.2 gives 266, held at 255 instead of wrapping to
    // 10.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

} // namespace engine
