#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Moves a progress timer's percentage from its value at start to the given one. A target that is not a
// progress timer is left alone (logged at start).
class ProgressTo : public ActionInterval
{
public:
    // Autoreleased.
    static ProgressTo* create(float duration, float percentage);

    void startWithTarget(Node* target) override;
    void update(float progress) override;
    ProgressTo* clone() const override;

protected:
    ProgressTo(float duration, float percentage) : ActionInterval(duration), m_to(percentage) {}

private:
    float m_from = 0.0f;
    float m_to;
};

} // namespace engine
