#pragma once

namespace engine
{

class Action;
class Node;

// Runs every node's actions; the scheduler ticks it first in each frame. Main thread only.
// Retains each running action, and its target while the target has actions. Stopping actions, adding
// actions or removing the target from inside an action's step is safe.
class ActionManager
{
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target now; its first step comes at the next tick. paused applies only when
    // the target has no entry yet; an existing entry keeps its own paused state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Null when none; borrowed.
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace engine
