#pragma once

#include "platform/events/EventListener.h"

#include <functional>
#include <vector>

namespace engine
{

class EventTouch;
class Touch;

// Gets one finger at a time. onTouchBegan answers whether the listener claims the touch; moved, ended and
// cancelled then come only to the claimers. A swallowing claim keeps the touch from every listener after
// this one, in all its phases. Callbacks may remove listeners and nodes, their own included.
class EventListenerTouchOneByOne : public EventListener
{
public:
    using BeganCallback = std::function<bool(Touch*, EventTouch*)>;
    using Callback = std::function<void(Touch*, EventTouch*)>;

    // Autoreleased; does not swallow until told to.
    static EventListenerTouchOneByOne* create();

    // May change while registered; the next phase of a claimed touch uses the new value.
    void setSwallowTouches(bool swallow) { m_isSwallowing = swallow; }
    bool isSwallowTouches() const { return m_isSwallowing; }

    // Without onTouchBegan the listener claims nothing.
    BeganCallback onTouchBegan;
    Callback onTouchMoved;
    Callback onTouchEnded;
    Callback onTouchCancelled;

private:
    friend class EventDispatcher;

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    bool m_isSwallowing = false;
    std::vector<const Touch*> m_claimedTouches;
};

} // namespace engine
