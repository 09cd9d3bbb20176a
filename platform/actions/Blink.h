#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Blinks the target the given number of times: each blink is hidden for the first half of its share of the
// duration and shown for the second. Stopping the action (also at its end) restores the visibility it had
// at start.
class Blink : public ActionInterval
{
public:
    // Autoreleased.
    static Blink* create(float duration, int blinks);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Blink* clone() const override;
    Blink* reverse() const override;

private:
    Blink(float duration, int blinks) : ActionInterval(duration), m_blinks(blinks) {}

    int m_blinks;
    bool m_wasVisible = true;
};

} // namespace engine
