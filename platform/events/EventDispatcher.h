#pragma once

namespace engine
{

class Node;

// Delivers touches, keys and named custom events to listeners. Main thread only.
class EventDispatcher
{
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Listeners bound to the node (and its descendants when recursive).
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForTarget(Node* target, bool recursive = false);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace engine
