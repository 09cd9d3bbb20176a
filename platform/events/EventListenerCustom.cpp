#include "platform/events/EventListenerCustom.h"

#include <mutex>
#include <unordered_set>

namespace engine
{

const std::string& EventListenerCustom::internedName(const std::string& eventName)
{
    static std::mutex mutex;
    // Never destroyed: listeners may be released while statics are torn down. Elements keep their address.
    static auto* names = new std::unordered_set<std::string>();
    std::lock_guard<std::mutex> lock(mutex);
    return *names->insert(eventName).first;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback)
{
    auto* listener = new EventListenerCustom(eventName, callback);
    listener->autorelease();
    return listener;
}

} // namespace engine
