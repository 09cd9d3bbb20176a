#pragma once

#include "platform/actions/ActionSerial.h"

namespace engine
{

// Runs an action a number of times in a row, restarting it each time (so it takes new start values, and a
// random delay draws again). Timing as ActionSerial. Retains the inner action.
class Repeat : public ActionSerial
{
public:
    // Autoreleased; null (with a log line) for a null action. 0 times ends at the first step.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    // Null when the inner action has no reverse.
    Repeat* reverse() const override;

protected:
    size_t getPartCount() const override { return m_times; }
    FiniteTimeAction* getPart(size_t) const override { return m_inner; }
    float getDurationFrom(size_t index) const override;

private:
    Repeat(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    FiniteTimeAction* m_inner;
    unsigned int m_times;
};

} // namespace engine
