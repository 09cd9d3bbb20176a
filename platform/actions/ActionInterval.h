#pragma once

#include "platform/actions/FiniteTimeAction.h"

namespace engine
{

// Base of the actions that take time. The first step after start applies progress 0 and uses no time; each
// later step adds its dt; progress is elapsed / duration, and the action is done when the elapsed time
// reaches the duration. A zero-duration action applies its end state at its first step.
class ActionInterval : public FiniteTimeAction
{
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    // Seconds since the first step.
    float getElapsed() const { return m_elapsed; }

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    // A negative duration counts as 0.
    explicit ActionInterval(float duration);

    float m_elapsed = 0.0f;
    bool m_isFirstStep = true;
};

} // namespace engine
