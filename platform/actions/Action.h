#pragma once

#include "platform/base/Ref.h"

namespace engine
{

class Node;

// Base of every action. An action runs on one target at a time; a finished action may be run again.
// Lifetime: the action manager retains a running action.
class Action : public Ref
{
public:
    static constexpr int kInvalidTag = -1;

    // Takes start values from the target.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // One frame of dt seconds; the first step after start has dt 0.
    virtual void step(float dt) = 0;
    virtual bool isDone() const { return true; }
    // Autoreleased copy that has not run.
    virtual Action* clone() const = 0;
    // Autoreleased; null when the kind has no reverse.
    virtual Action* reverse() const { return nullptr; }

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

} // namespace engine
