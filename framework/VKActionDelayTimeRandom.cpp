/*
 * A delay whose length is drawn at random between two bounds. The constructor draws one length and
 * every start draws another before the base class begins to wait, so a repeated action pauses
 * differently each time.
 */
#include "framework/VKActionDelayTimeRandom.h"

#include "platform/clock/Random.h"

namespace
{

constexpr float kStepsPerSecond = 10000.0f;

// An integer in [0, n) from the framework's random source (signed remainder); 0 without drawing when n is 0.
int randomInt(int n)
{
    if (n == 0)
        return 0;
    return static_cast<int>(engine::Random::lrand48() % n);
}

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
    // Draws in steps of 0.1 ms, with max itself excluded: for 1 to 1.5 there are 5000 steps, and a
    // draw of 2500 gives 1.25. Equal bounds give exactly min.
    const int steps = randomInt(static_cast<int>((m_max - m_min) * kStepsPerSecond));
    return m_min + static_cast<float>(steps) / kStepsPerSecond;
}

void VKActionDelayTimeRandom::startWithTarget(engine::Node* target)
{
    m_duration = getNewDuration();
    engine::DelayTime::startWithTarget(target);
}
