#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Waits; in a sequence it holds back the parts after it.
class DelayTime : public ActionInterval
{
public:
    // Autoreleased.
    static DelayTime* create(float duration);

    void update(float progress) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

} // namespace engine
