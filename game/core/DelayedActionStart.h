#pragma once

namespace engine
{
class Action;
class Node;
class Sequence;
} // namespace engine

// Starts an action (an endless one included) on a node after a wait: a sequence of the wait and a call that
// runs the action on the node. The call's closure holds the only extra reference to the waiting action, so a
// node cleaned up during the wait leaks nothing. Main thread only.
class DelayedActionStart
{
public:
    DelayedActionStart() = delete;

    // Autoreleased; the caller runs it on node (watched through a weak handle). Null for a null node or action.
    static engine::Sequence* create(engine::Node* node, float delaySeconds, engine::Action* action);
};
