#pragma once

#include "platform/events/EventListener.h"

#include <functional>
#include <vector>

namespace engine
{

class EventTouch;
class Touch;

// Gets every phase with all the touches of the event that no one-by-one listener swallowed; not called
// when none is left. Nothing is claimed or swallowed here. Callbacks may remove listeners and nodes.
class EventListenerTouchAllAtOnce : public EventListener
{
public:
    using Callback = std::function<void(const std::vector<Touch*>&, EventTouch*)>;

    // Autoreleased.
    static EventListenerTouchAllAtOnce* create();

    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

} // namespace engine
