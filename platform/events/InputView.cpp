/*
 * Turns the host's touch and key reports into engine events. A finger occupies one slot in three
 * parallel arrays, and the slot index is the touch id listeners see. handleTouchesBegan fills a
 * slot, moveAndDispatch finds it again by platform id, and the end and cancel handlers free it
 * once the listeners have run. Touch events leave through dispatch, which drops them when
 * activeDispatcher answers null.
 */
#include "platform/events/InputView.h"

#include "platform/events/EventDispatcher.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"

namespace engine
{

namespace
{

Vec2 toWorld(const Vec2& pixels)
{
    return Director::getInstance()->convertViewToWorld(pixels);
}

EventDispatcher* activeDispatcher()
{
    Director* director = Director::getInstance();
    if (director->isInTransition())
        return nullptr;
    return director->getEventDispatcher();
}

} // namespace

InputView* InputView::getInstance()
{
    static InputView instance;
    return &instance;
}

int InputView::findSlot(intptr_t platformId) const
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        // A lifted finger leaves its platform id behind, and unused slots hold 0, so without the
        // m_isDown test a stale or zero id would match a free slot.
        if (m_isDown[i] && m_platformIds[i] == platformId)
            return i;
    }
    return -1;
}

void InputView::dispatch(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    EventDispatcher* dispatcher = activeDispatcher();
    if (!dispatcher || touches.empty())
        return;
    EventTouch event(code, touches);
    dispatcher->dispatchTouchEvent(&event);
}

void InputView::handleTouchesBegan(const std::vector<ViewTouch>& touches)
{
    std::vector<Touch*> began;
    for (const ViewTouch& viewTouch : touches)
    {
        if (findSlot(viewTouch.platformId) >= 0)
        {
            ENGINE_LOG("handleTouchesBegan: touch %ld is already down", static_cast<long>(viewTouch.platformId));
            continue;
        }
        // With slots 0 and 2 down, the search stops at 1, so the new finger gets id 1.
        int slot = 0;
        while (slot < kMaxTouches && m_isDown[slot])
            ++slot;
        if (slot == kMaxTouches)
        {
            ENGINE_LOG("handleTouchesBegan: more than %d touches, touch %ld ignored", kMaxTouches,
                       static_cast<long>(viewTouch.platformId));
            continue;
        }
        m_isDown[slot] = true;
        m_platformIds[slot] = viewTouch.platformId;
        m_touches[slot] = Touch(slot, viewTouch.pixels, toWorld(viewTouch.pixels));
        began.push_back(&m_touches[slot]);
    }
    dispatch(EventTouch::EventCode::Began, began);
}

// Answers the slots even when dispatch sends nothing, so a finger lifted during a transition still
// frees its id.
std::vector<int> InputView::moveAndDispatch(EventTouch::EventCode code, const std::vector<ViewTouch>& touches)
{
    std::vector<int> slots;
    std::vector<Touch*> moved;
    for (const ViewTouch& viewTouch : touches)
    {
        int slot = findSlot(viewTouch.platformId);
        if (slot < 0)
            continue;
        m_touches[slot].moveTo(viewTouch.pixels, toWorld(viewTouch.pixels));
        slots.push_back(slot);
        moved.push_back(&m_touches[slot]);
    }
    dispatch(code, moved);
    return slots;
}

void InputView::handleTouchesMoved(const std::vector<ViewTouch>& touches)
{
    moveAndDispatch(EventTouch::EventCode::Moved, touches);
}

void InputView::handleTouchesEnded(const std::vector<ViewTouch>& touches)
{
    // The range is evaluated once, before the first pass, so listeners still find the ending
    // touches in getAllTouches.
    for (int slot : moveAndDispatch(EventTouch::EventCode::Ended, touches))
        m_isDown[slot] = false;
}

void InputView::handleTouchesCancelled(const std::vector<ViewTouch>& touches)
{
    for (int slot : moveAndDispatch(EventTouch::EventCode::Cancelled, touches))
        m_isDown[slot] = false;
}

void InputView::handleKeyReleased(KeyCode key)
{
    EventDispatcher* dispatcher = activeDispatcher();
    if (!dispatcher)
        return;
    EventKeyboard event(key);
    dispatcher->dispatchKeyboardEvent(&event);
}

std::vector<Touch*> InputView::getAllTouches()
{
    std::vector<Touch*> down;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        if (m_isDown[i])
            down.push_back(&m_touches[i]);
    }
    return down;
}

void InputView::reset()
{
    // Clearing the flags is enough: later moves or ends of these fingers find no slot and are
    // ignored.
    for (bool& isDown : m_isDown)
        isDown = false;
}

} // namespace engine
