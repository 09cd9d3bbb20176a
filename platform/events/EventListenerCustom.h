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

    const std::string& getEventName() const { return m_eventName; }

private:
    friend class EventDispatcher;

    // Autoreleased.
    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);

    EventListenerCustom(const std::string& eventName, const Callback& callback)
        : EventListener(Type::Custom), m_eventName(eventName), m_callback(callback)
    {
    }

    std::string m_eventName;
    Callback m_callback;
};

} // namespace engine
