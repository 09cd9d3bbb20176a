#pragma once

#include "platform/events/EventListener.h"

#include <functional>
#include <string>

namespace engine
{

class EventCustom;

// Gets the custom events of one name. Made by the dispatcher's addCustomEventListener.
class EventListenerCustom : public EventListener
{
public:
    using Callback = std::function<void(EventCustom*)>;

    const std::string& getEventName() const { return *m_eventName; }

private:
    friend class EventDispatcher;

    // Autoreleased.
    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    EventListenerCustom(const std::string& eventName, const Callback& callback)
        : EventListener(Type::Custom), m_eventName(&internedName(eventName)), m_callback(callback)
    {
    }

    // One copy of each event name for the program's life (a program listens for a fixed set), shared by its
    // listeners: making and destroying a listener copies and frees no string. Any thread.
    static const std::string& internedName(const std::string& eventName);

    const std::string* m_eventName;
    Callback m_callback;
};

} // namespace engine
