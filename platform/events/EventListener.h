#pragma once

#include "platform/base/Ref.h"

#include <cstddef>
#include <cstdint>

namespace engine
{

class EventDispatcher;
class Node;

// Base of the listeners the event dispatcher keeps. Make one with its kind's create(), set its callbacks,
// then hand it to the dispatcher, which retains it until it is removed (or its node goes).
// A listener is registered with one dispatcher at a time. Main thread only.
class EventListener : public Ref
{
public:
    enum class Type
    {
        TouchOneByOne,
        TouchAllAtOnce,
        Keyboard,
        Custom,
    };

    Type getType() const { return m_type; }
    bool isRegistered() const { return m_isRegistered; }
    // The node whose place in the scene graph orders the listener; null for fixed-priority listeners.
    Node* getSceneGraphNode() const { return m_node; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return m_fixedPriority; }
    // Paused by its node's pause or onExit, resumed by resume or onEnter.
    bool isPaused() const { return m_isPaused; }

protected:
    explicit EventListener(Type type) : m_type(type) {}

private:
    friend class EventDispatcher;

    Type m_type;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    bool m_isPaused = false;
    bool m_isRegistered = false;
    // Set at each registration; a dispatch calls only listeners registered before it started.
    uint64_t m_serial = 0;
    // Where its entry sits in the dispatcher's list of its type, so removal finds it without a search.
    size_t m_slot = 0;
    // The dispatcher it is registered with, and the next scene-graph listener of the same node (the node
    // chains its listeners in registration order, so no map from nodes to listeners is needed).
    EventDispatcher* m_dispatcher = nullptr;
    EventListener* m_nextOfNode = nullptr;
};

} // namespace engine
