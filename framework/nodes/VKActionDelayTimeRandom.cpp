/*
 * Draws a delay of m_min plus a whole number of steps, once in the constructor and again before
 * the base class starts the action.
 */
#include "framework/nodes/VKActionDelayTimeRandom.h"

#include "framework/services/VKUtils.h"

namespace
{

constexpr float kStepsPerSecond = 10000.0f;

} // namespace

VKActionDelayTimeRandom* VKActionDelayTimeRandom::create(float min, float max)
{
    return engine::autoreleaseIfInitialised(new VKActionDelayTimeRandom(min, max), true);
}

VKActionDelayTimeRandom::VKActionDelayTimeRandom(float min, float max) : engine::DelayTime(min), m_min(min), m_max(max)
{
    m_duration = getNewDuration();
}

float VKActionDelayTimeRandom::getNewDuration() const
{
    // Bounds 1 and 1.5 give randomInt(5000); a draw of 2500 makes 1.25 s.
    const int steps = VKUtils::randomInt(static_cast<int>((m_max - m_min) * kStepsPerSecond));
    return m_min + static_cast<float>(steps) / kStepsPerSecond;
}

void VKActionDelayTimeRandom::startWithTarget(engine::Node* target)
{
    m_duration = getNewDuration();
    engine::DelayTime::startWithTarget(target);
}
