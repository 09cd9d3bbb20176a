#pragma once

#include "platform/events/EventKeyboard.h"
#include "platform/events/EventListener.h"

#include <functional>

namespace engine
{

// Gets key releases. Every active keyboard listener is offered each release, front first; none consumes it.
class EventListenerKeyboard : public EventListener
{
public:
    using Callback = std::function<void(KeyCode, EventKeyboard*)>;

    // Autoreleased.
    static EventListenerKeyboard* create();

    Callback onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

} // namespace engine
