#pragma once

#include "platform/actions/Action.h"

namespace engine
{

class ActionInterval;

// Runs an action again and again until stopped, restarting it each time (new start values, new random
// delays). Time left over when a run ends mid-frame goes to the next run, so a short action may run several
// times in one long frame; an action of zero duration runs once per frame. Never done. Retains the inner
// action.
class RepeatForever : public Action
{
public:
    // Autoreleased; null (with a log line) for a null action.
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    RepeatForever* clone() const override;
    // Null when the inner action has no reverse.
    RepeatForever* reverse() const override;

private:
    explicit RepeatForever(ActionInterval* action);
    ~RepeatForever() override;

    ActionInterval* m_inner;
};

} // namespace engine
