#pragma once

#include "platform/base/Ref.h"

namespace engine
{

class Node;

// Base of every action. An action runs on one target at a time; a finished action may be run again, and the
// same object on a second target at once needs a clone.
// Lifetime: the action manager retains a running action; a compound action retains its parts.
class Action : public Ref
{
public:
    static constexpr int kInvalidTag = -1;

    // Takes start values from the target. Borrowed target: the action manager keeps it alive.
    virtual void startWithTarget(Node* target);
    // Ends the run where it is; the target is forgotten. Safe from inside the action's own step.
    virtual void stop();
    // One frame of dt seconds. The first step after start applies the start state and uses no time.
    virtual void step(float dt) = 0;
    virtual bool isDone() const { return true; }
    // Autoreleased copy that has not run.
    virtual Action* clone() const = 0;
    // Autoreleased; null when the kind has no reverse.
    virtual Action* reverse() const { return nullptr; }

    // Null when not running.
    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    // Changes at every start and stop. A compound compares it across a call into a part, because the part
    // may stop or restart the compound itself (a call-function step stopping its own sequence).
    unsigned int getRunId() const { return m_runId; }

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;

private:
    unsigned int m_runId = 0;
};

} // namespace engine
