#pragma once

#include <memory>

namespace engine
{

class Action;
class Node;

// Runs every node's actions; the scheduler ticks it first in each frame. Main thread only.
// Retains each running action, and its target while the target has actions. Stopping actions, adding
// actions or removing the target from inside an action's step is safe: nothing is released until the tick
// ends. A target's actions step in the order they were run; done actions are stopped and removed after their
// step.
class ActionManager
{
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target now (start values are taken now); its first step comes at the next tick,
    // or the one after when added during a tick. paused applies only when the target has no entry yet; an
    // existing entry keeps its own paused state. Refused with a log line: a null action or target, or an
    // action that is running already (run a clone on a second target).
    void addAction(Action* action, Node* target, bool paused);
    // Stopped actions get stop() at once and are released at once, or after the tick when called inside it.
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Null when none; borrowed.
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;

    // Pausing marks the target's entry; a target without actions has no entry, so pausing it does nothing and
    // actions run on it later start unpaused unless asked otherwise. Paused actions keep their time.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One tick of dt seconds. Calling it from inside an action's step is refused with a log line.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
