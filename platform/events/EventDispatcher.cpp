#include "platform/events/EventDispatcher.h"

// Placeholder until listeners land.
namespace engine
{

struct EventDispatcher::Impl
{
};

EventDispatcher::EventDispatcher() : m_impl(new Impl()) {}
EventDispatcher::~EventDispatcher() { delete m_impl; }
void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}
void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}

} // namespace engine
