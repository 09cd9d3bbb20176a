#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Moves a progress timer's percentage from one given value to another. A target that is not a progress
// timer is left alone (logged at start).
class ProgressFromTo : public ActionInterval
{
public:
    // Autoreleased.
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    ProgressFromTo* clone() const override;
    // From the end value back to the start value.
    ProgressFromTo* reverse() const override;

protected:
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), m_from(from), m_to(to) {}

private:
    float m_from;
    float m_to;
};

} // namespace engine
