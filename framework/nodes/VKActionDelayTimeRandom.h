#pragma once

#include "platform/actions/DelayTime.h"

// Waits, like a delay, for a random time in [min, max) seconds in steps of 0.0001 s, drawn at creation and
// drawn again every time the action starts (so each round of a repeat or sequence waits anew). The framework's
// random source (the 48-bit generator) decides; equal bounds wait exactly min.
// A clone is a plain delay of the duration drawn last.
class VKActionDelayTimeRandom : public engine::DelayTime
{
public:
    // Autoreleased.
    static VKActionDelayTimeRandom* create(float min, float max);

    void startWithTarget(engine::Node* target) override;

private:
    VKActionDelayTimeRandom(float min, float max);

    float getNewDuration() const;

    float m_min;
    float m_max;
};
