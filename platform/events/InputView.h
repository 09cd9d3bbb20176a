#pragma once

#include "platform/base/Geometry.h"
#include "platform/events/EventKeyboard.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"

#include <cstdint>
#include <vector>

namespace engine
{

// A finger as the host reports it: the platform's own pointer id and where it is in view pixels.
struct ViewTouch
{
    intptr_t platformId = 0;
    Vec2 pixels;
};

// The input side of the view: the host (and the test harness) hands it touches in view pixels and key
// releases; it keeps the touches that are down, maps pixels to world points through the director and
// dispatches through the director's event dispatcher. While a transition is shown nothing is dispatched,
// but the touches are still tracked. Main thread only; lives for the whole run.
class InputView
{
public:
    // Android keeps ten pointers at most; further fingers are ignored (logged) until one lifts.
    static constexpr int kMaxTouches = 10;

    static InputView* getInstance();

    // Each new finger takes the smallest free id from 0. A platform id already down is ignored (logged).
    void handleTouchesBegan(const std::vector<ViewTouch>& touches);
    // Unknown platform ids are ignored; an event whose touches are all unknown is not dispatched.
    void handleTouchesMoved(const std::vector<ViewTouch>& touches);
    // The touches move to the given pixels, are dispatched, then lifted and their ids freed.
    void handleTouchesEnded(const std::vector<ViewTouch>& touches);
    void handleTouchesCancelled(const std::vector<ViewTouch>& touches);
    void handleKeyReleased(KeyCode key);

    // The touches down now, by ascending id. Borrowed: each is valid until its finger lifts.
    std::vector<Touch*> getAllTouches();

    // Lifts every touch without dispatching anything (between tests, or when the host loses its surface).
    void reset();

private:
    InputView() = default;

    int findSlot(intptr_t platformId) const;
    // Moves the known touches and dispatches them; answers the slots that took part.
    std::vector<int> moveAndDispatch(EventTouch::EventCode code, const std::vector<ViewTouch>& touches);
    static void dispatch(EventTouch::EventCode code, const std::vector<Touch*>& touches);

    Touch m_touches[kMaxTouches];
    bool m_isDown[kMaxTouches] = {};
    intptr_t m_platformIds[kMaxTouches] = {};
};

} // namespace engine
