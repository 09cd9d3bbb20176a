#pragma once

#include "platform/actions/ActionInterval.h"

#include <cstddef>

namespace engine
{

// Base of the compounds that run their parts one after another (sequence, repeat). A part that ends
// mid-frame hands the rest of the frame's time to the next one, so a chain keeps its total duration whatever
// the frame length. Each part starts when the chain reaches it, and its duration is read then: a part that
// picks a new duration at every start (a random delay) is waited out in full. Under an easing that overshoots
// only the last part goes past its end; parts already finished are not rewound when the curve comes back.
class ActionSerial : public ActionInterval
{
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

protected:
    explicit ActionSerial(float duration) : ActionInterval(duration) {}

    virtual size_t getPartCount() const = 0;
    virtual FiniteTimeAction* getPart(size_t index) const = 0;
    // Seconds of the parts from index to the end, by their current durations.
    virtual float getDurationFrom(size_t index) const = 0;

private:
    // The part that runs now, or the next one to start.
    size_t m_part = 0;
    bool m_isPartRunning = false;
    // Chain time at which the current part started.
    float m_partStart = 0.0f;
};

} // namespace engine
