#pragma once

#include "platform/actions/Action.h"

namespace engine
{

// An action with a duration in seconds, which compounds and easings drive by progress.
class FiniteTimeAction : public Action
{
public:
    // Seconds; 0 for instant actions. Compounds answer the sum (sequence, repeat) or the longest (spawn).
    float getDuration() const { return m_duration; }

    // Applies progress through the duration: 0 the start state, 1 the end state. Easings may pass values
    // outside [0, 1].
    virtual void update(float progress) = 0;

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float m_duration = 0.0f;
};

} // namespace engine
