#include "platform/events/EventListenerCustom.h"

namespace engine
{

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback)
{
    auto* listener = new EventListenerCustom(eventName, callback);
    listener->autorelease();
    return listener;
}

} // namespace engine
