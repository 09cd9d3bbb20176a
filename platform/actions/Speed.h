#pragma once

#include "platform/actions/Action.h"

namespace engine
{

class ActionInterval;

// Runs an action faster or slower: each step hands the inner action dt times the speed. Done with the inner
// action. Retains it.
class Speed : public Action
{
public:
    // Autoreleased; null (with a log line) for a null action.
    static Speed* create(ActionInterval* action, float speed);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return m_speed; }
    // Takes effect from the next step.
    void setSpeed(float speed) { m_speed = speed; }

    Speed* clone() const override;
    // Null when the inner action has no reverse.
    Speed* reverse() const override;

private:
    Speed(ActionInterval* action, float speed);
    ~Speed() override;

    ActionInterval* m_inner;
    float m_speed;
};

} // namespace engine
