// The touch side of VKBase: listeners, hit test, the gesture rules and the press effect.
//
// One touch runs through touchBegan (claim), touchMoved (click test, drag step), touchEnded (click or double
// click, move end, touch end). A second finger arrives through the all-at-once listener only when no one-finger
// listener swallowed it; it switches the node into two-finger mode (zoom, rotation) until any finger of that
// listener lifts. Every handler holds a reference on the node, because click and touch-end callbacks often
// remove and release their own node (close buttons, dialogs); the rest of the handler then runs on a node that
// is off the stage but still alive.
#include "framework/nodes/VKBase.h"

#include "framework/services/VKUtils.h"

#include "framework/nodes/VKTouchEvent.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/InputView.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <typeinfo>

namespace
{

// A finger that stays closer than this to where it went down (world points, each axis) still makes a click.
constexpr float kClickSlop = 15.0f;
// A drag changes direction on an axis only for a step larger than this (world points).
constexpr float kTurnThreshold = 20.0f;
constexpr double kDegreesPerRadian = 57.295780181884766;
// A pinch faster than half the window per event would give a factor of 0 or below and mirror the node.
constexpr double kMinZoomFactor = 0.01;
const char* const kAdStartedEvent = "_qjGetFreeStartedVKBase";
const char* const kEndTouchKey = "EndTouchId";

int s_endTouchCounter = 0;

// Limits the size of a scale and keeps its sign, so a mirrored node stays mirrored: with limits
// 0.5 and 2, -3 becomes -2 and -0.1 becomes -0.5.
float clampScale(float scale, float minScale, float maxScale)
{
    const float magnitude = std::fabs(scale);
    if (magnitude < minScale)
        return scale < 0.0f ? -minScale : minScale;
    if (magnitude > maxScale)
        return scale < 0.0f ? -maxScale : maxScale;
    return scale;
}

engine::EventDispatcher* dispatcher()
{
    return engine::Director::getInstance()->getEventDispatcher();
}

} // namespace

// The finger that holds a node now, shared by every VKBase; -1 means none. While it is set, nodes
// with m_touchOneNodeOnce refuse other fingers, so each way out of a touch has to give it back.
int VKBase::globalMovingTouchId = -1;

VKBase::VKBase() : m_effectColor(166, 166, 166)
{
}

VKBase::~VKBase()
{
    // Fixed-priority and custom listeners are not bound to the node, so they would outlive it.
    removeTouchEventListener();
    if (m_userRef)
        m_userRef->release();
    m_userRef = nullptr;
}

namespace
{

// Where the VKBase part sits in objects of one dynamic type (none for a type without one). The layout of a
// type is fixed (no virtual bases), so the cross cast is worked out once per type instead of once per call.
struct CrossCast
{
    // A null type marks a free slot. The offset is the distance in bytes from the engine::Node
    // part to the VKBase part; convertToVKBase adds it and nodeInstance subtracts it.
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool hasBase = false;
};

constexpr size_t kCrossCastTypes = 16;
// One table per thread, so lookups and writes need no lock.
thread_local CrossCast t_crossCasts[kCrossCastTypes];
thread_local size_t t_nextCrossCast = 0;

CrossCast* knownCrossCast(const std::type_info& type)
{
    for (CrossCast& cast : t_crossCasts)
    {
        // Compares addresses, not types. Should one type have two type_info objects, the second
        // only misses and takes the slow cast; a wrong hit cannot happen.
        if (cast.type == &type)
            return &cast;
    }
    return nullptr;
}

// Fills the slots in a ring, so the 17th type overwrites the first. A type without a VKBase part
// is stored too, with hasBase false, so that its next lookup is as quick.
void rememberCrossCast(const std::type_info& type, const engine::Node* node, const VKBase* base)
{
    CrossCast& cast = t_crossCasts[t_nextCrossCast];
    t_nextCrossCast = (t_nextCrossCast + 1) % kCrossCastTypes;
    cast.type = &type;
    cast.hasBase = base != nullptr;
    cast.offset = base ? reinterpret_cast<const char*>(base) - reinterpret_cast<const char*>(node) : 0;
}

} // namespace

VKBase* VKBase::convertToVKBase(engine::Node* node)
{
    if (!node)
        return nullptr;
    // typeid of the dereferenced pointer names the object's dynamic type, so the node must still
    // be alive here.
    const std::type_info& type = typeid(*node);
    if (const CrossCast* cast = knownCrossCast(type))
        return cast->hasBase ? reinterpret_cast<VKBase*>(reinterpret_cast<char*>(node) + cast->offset) : nullptr;
    VKBase* base = dynamic_cast<VKBase*>(node);
    rememberCrossCast(type, node, base);
    return base;
}

int VKBase::nodeVKInstanceType(engine::Node* node)
{
    VKBase* base = convertToVKBase(node);
    return base ? base->getVKInstanceType() : kInstanceNone;
}

engine::Node* VKBase::nodeInstance() const
{
    // A cross cast: valid once the node kind is constructed, so it is taken lazily and kept for the destructor.
    if (!m_node)
    {
        // The table is only read on this side: a miss takes the dynamic_cast and stores nothing
        // there, as m_node keeps the result. A null result is not final, the next call tries
        // again.
        const std::type_info& type = typeid(*this);
        const CrossCast* cast = knownCrossCast(type);
        if (cast && cast->hasBase)
            m_node = reinterpret_cast<engine::Node*>(
                reinterpret_cast<char*>(const_cast<VKBase*>(this)) - cast->offset);
        else
            m_node = dynamic_cast<engine::Node*>(const_cast<VKBase*>(this));
    }
    return m_node;
}

bool VKBase::isNodeRunning() const
{
    engine::Node* node = nodeInstance();
    return node && node->isRunning();
}

bool VKBase::hasPressEffect() const
{
    // A selected suffix counts as an effect of its own for a node that can be clicked or moved;
    // with both switches off there is none.
    return (m_clickAble && (m_clickEffect || m_hasSelectedSuffix)) ||
           (m_moveAble && (m_moveEffect || m_hasSelectedSuffix));
}

// --- Events

bool VKBase::doEventTouchAble(engine::Node* node, VKTouchEvent* event)
{
    return m_onTouchAble ? m_onTouchAble(node, event) : true;
}

void VKBase::doEventClick(engine::Node* node, VKTouchEvent* event)
{
    if (m_onClick)
        m_onClick(node, event);
}

void VKBase::doEventDblClick(engine::Node* node, VKTouchEvent* event)
{
    if (m_onDoubleClick)
        m_onDoubleClick(node, event);
}

bool VKBase::doEventWillMoveTo(engine::Node* node, VKTouchEvent* event)
{
    return m_onWillMoveTo ? m_onWillMoveTo(node, event) : true;
}

void VKBase::doEventMoving(engine::Node* node, VKTouchEvent* event)
{
    if (m_onMoving)
        m_onMoving(node, event);
}

void VKBase::doEventMoveEnded(engine::Node* node, VKTouchEvent* event)
{
    if (m_onMoveEnded)
        m_onMoveEnded(node, event);
}

void VKBase::doEventSelected(engine::Node* node, bool selected)
{
    if (m_onSelected)
        m_onSelected(node, selected);
}

void VKBase::doEventTouchEnded(engine::Node* node, VKTouchEvent* event)
{
    if (m_onTouchEnded)
        m_onTouchEnded(node, event);
}

void VKBase::doEventTouchCancelled(engine::Node* node, VKTouchEvent* event)
{
    if (m_onTouchCancelled)
        m_onTouchCancelled(node, event);
}

// --- Stage and listeners

void VKBase::doOnEnter()
{
    autoAddTouchEventListener();
}

void VKBase::doOnExit()
{
    // Without auto registration the listeners and the touch state outlast the exit; listeners
    // added by hand stay until removeTouchEventListener is called, at the latest by the
    // destructor.
    if (!m_autoRegisterTouchEventListener)
        return;
    // Gives back globalMovingTouchId when the node leaves in mid-touch. Once the listeners are
    // gone no touchEnded would do it, and other nodes would go on refusing fingers.
    resetVariable();
    removeTouchEventListener();
}

void VKBase::autoAddTouchEventListener()
{
    // May run again and again: addTouchEventListener adds only a listener that is not there yet.
    // Switching a gesture off removes none; the handlers test the switches themselves.
    if (m_autoRegisterTouchEventListener)
        addTouchEventListener(m_clickAble || m_moveAble, m_zoomAble || m_rotateAble);
}

void VKBase::addTouchEventListener(bool oneByOne, bool allAtOnce)
{
    engine::Node* node = nodeInstance();
    if (!node)
        return;
    auto registerListener = [this, node](engine::EventListener* listener) {
        // Priority 0 stands for the order of the scene graph; another value puts the listener
        // under that fixed priority.
        if (m_touchPriority != 0)
            dispatcher()->addEventListenerWithFixedPriority(listener, m_touchPriority);
        else
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        // The members are plain pointers, so this reference keeps the listener alive even if the
        // dispatcher drops it. removeTouchEventListener releases it.
        listener->retain();
    };

    // The callbacks capture this: the destructor removes every listener before the VKBase goes.
    if (oneByOne && !m_oneByOneListener)
    {
        engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(m_touchSwallowsTouches);
        listener->onTouchBegan = [this](engine::Touch* touch, engine::EventTouch* event) {
            return touchBegan(touch, event);
        };
        listener->onTouchMoved = [this](engine::Touch* touch, engine::EventTouch* event) { touchMoved(touch, event); };
        listener->onTouchEnded = [this](engine::Touch* touch, engine::EventTouch* event) { touchEnded(touch, event); };
        listener->onTouchCancelled = [this](engine::Touch* touch, engine::EventTouch* event) {
            touchCancelled(touch, event);
        };
        registerListener(listener);
        m_oneByOneListener = listener;

        // Comes and goes with the one-finger listener, because handleAdStarted has only a
        // one-finger touch to end.
        m_adStartedListener = dispatcher()->addCustomEventListener(kAdStartedEvent, [this](engine::EventCustom*) {
            handleAdStarted();
        });
        if (m_adStartedListener)
            m_adStartedListener->retain();
    }
    if (allAtOnce && !m_allAtOnceListener)
    {
        engine::EventListenerTouchAllAtOnce* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
            touchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
            touchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
            touchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& touches,
                                              engine::EventTouch* event) { touchesCancelled(touches, event); };
        registerListener(listener);
        m_allAtOnceListener = listener;
    }
}

void VKBase::removeTouchEventListener()
{
    engine::EventListener* listeners[] = {m_adStartedListener, m_oneByOneListener, m_allAtOnceListener};
    // The members are cleared before the first removal, so a second call, as from the destructor
    // after doOnExit, finds nothing and cannot release twice.
    m_adStartedListener = nullptr;
    m_oneByOneListener = nullptr;
    m_allAtOnceListener = nullptr;
    for (engine::EventListener* listener : listeners)
    {
        if (!listener)
            continue;
        // Removal comes before the release, which may free the listener.
        dispatcher()->removeEventListener(listener);
        listener->release();
    }
}

void VKBase::handleAdStarted()
{
    // Ends a running touch through endThisTouch with the first finger that InputView still
    // reports; with none reported the touch stays as it is. A touch already ended by code is not
    // ended twice.
    if (!m_touching || m_touchEndedByCode)
        return;
    engine::RefGuard keep(nodeInstance());
    std::vector<engine::Touch*> touches = engine::InputView::getInstance()->getAllTouches();
    if (!touches.empty())
        endThisTouch(touches.front());
}

bool VKBase::containsTouchLocation(engine::Touch* touch)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node)
        return false;
    const engine::Vec2 location = touch->getLocation();
    // Without a custom rect the content rect decides, and the hollow rect is not looked at. With
    // one, both rects are tested against the same point, in node or world space as
    // m_customizeTouchRectInNode says.
    if (!m_hasCustomizeTouchRect)
        return getContentRectInNode().containsPoint(node->convertToNodeSpace(location));
    const engine::Vec2 point = m_customizeTouchRectInNode ? node->convertToNodeSpace(location) : location;
    if (!m_customizeTouchRect.containsPoint(point))
        return false;
    return !(m_hasCustomizeHollowTouchRect && m_customizeHollowTouchRect.containsPoint(point));
}

// --- Switches

void VKBase::setClickAble(bool clickAble)
{
    m_clickAble = clickAble;
    // Off the stage only the switch is stored; doOnEnter then registers the listeners.
    if (clickAble && isNodeRunning())
        autoAddTouchEventListener();
}

void VKBase::setMoveAble(bool moveAble)
{
    m_moveAble = moveAble;
    if (moveAble && isNodeRunning())
        autoAddTouchEventListener();
}

void VKBase::setZoomAble(bool zoomAble, bool anchorAtFingers)
{
    m_zoomAble = zoomAble;
    // Zoom and rotation share this flag, so the later of setZoomAble and setRotateAble decides for
    // both.
    m_anchorAtFingers = anchorAtFingers;
    // The two-finger handlers work only on a touch that touchBegan has claimed, and that needs a
    // clickable or movable node. m_zoomAble is set beforehand because setClickAble may register
    // the listeners at once, and that reads it.
    if (zoomAble)
        setClickAble(true);
}

void VKBase::setRotateAble(bool rotateAble, bool anchorAtFingers)
{
    m_rotateAble = rotateAble;
    m_anchorAtFingers = anchorAtFingers;
    // Needed for the same reason as in setZoomAble: without a claimed first finger there is no
    // rotation.
    if (rotateAble)
        setClickAble(true);
}

void VKBase::setTouchSwallowsTouches(bool swallows)
{
    if (swallows == m_touchSwallowsTouches)
        return;
    m_touchSwallowsTouches = swallows;
    // A listener already registered takes the new value at once; otherwise addTouchEventListener
    // applies the stored one.
    if (m_oneByOneListener)
        m_oneByOneListener->setSwallowTouches(swallows);
}

void VKBase::setTouchPriority(int priority)
{
    // A listener ordered by the scene graph keeps that ordering.
    if (m_touchPriority == 0 && (m_oneByOneListener || m_allAtOnceListener))
        return;
    // With no listener yet the value is only stored, and it takes effect when
    // addTouchEventListener runs.
    m_touchPriority = priority;
    if (m_oneByOneListener)
        dispatcher()->setPriority(m_oneByOneListener, priority);
    if (m_allAtOnceListener)
        dispatcher()->setPriority(m_allAtOnceListener, priority);
}

void VKBase::setAutoRegisterTouchEventListener(bool autoRegister, bool recursive)
{
    m_autoRegisterTouchEventListener = autoRegister;
    if (!recursive)
        return;
    engine::Node* node = nodeInstance();
    if (!node)
        return;
    for (engine::Node* child : node->getChildren())
    {
        // The walk goes down through VKBase children only; what lies below a plain node is not
        // reached.
        if (VKBase* base = convertToVKBase(child))
            base->setAutoRegisterTouchEventListener(autoRegister, true);
    }
}

void VKBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNode)
{
    m_customizeTouchRect = rect;
    m_customizeTouchRectInNode = inNode;
    m_hasCustomizeTouchRect = true;
}

void VKBase::cancelCustomizeTouchRect()
{
    m_hasCustomizeTouchRect = false;
}

void VKBase::setCustomizeHollowTouchRect(const engine::Rect& rect)
{
    m_customizeHollowTouchRect = rect;
    m_hasCustomizeHollowTouchRect = true;
}

void VKBase::cancelCustomizeHollowTouchRect()
{
    m_hasCustomizeHollowTouchRect = false;
}

// --- Callbacks

void VKBase::setOnTouchAble(const TouchAbleCallback& callback)
{
    m_onTouchAble = callback;
}

void VKBase::setOnClick(const TouchCallback& callback)
{
    m_onClick = callback;
    // Clearing one of the two callbacks keeps clicks on as long as the other is set.
    setClickAble(m_onClick || m_onDoubleClick);
}

void VKBase::setOnDoubleClick(const TouchCallback& callback)
{
    m_onDoubleClick = callback;
    setClickAble(m_onClick || m_onDoubleClick);
}

void VKBase::setOnWillMoveTo(const TouchAbleCallback& callback)
{
    m_onWillMoveTo = callback;
    // Any of the three move callbacks makes the node movable, and clearing the last of them ends
    // that.
    setMoveAble(m_onWillMoveTo || m_onMoving || m_onMoveEnded);
}

void VKBase::setOnMoving(const TouchCallback& callback)
{
    m_onMoving = callback;
    setMoveAble(m_onWillMoveTo || m_onMoving || m_onMoveEnded);
}

void VKBase::setOnMoveEnded(const TouchCallback& callback)
{
    m_onMoveEnded = callback;
    setMoveAble(m_onWillMoveTo || m_onMoving || m_onMoveEnded);
}

void VKBase::setOnSelected(const SelectedCallback& callback)
{
    m_onSelected = callback;
}

void VKBase::setOnTouchEnded(const TouchCallback& callback)
{
    m_onTouchEnded = callback;
}

void VKBase::setOnTouchCancelled(const TouchCallback& callback)
{
    m_onTouchCancelled = callback;
}

// --- Records

VKTouchEvent* VKBase::newTouchEvent(engine::Touch* touch)
{
    // Made with plain new and handed to the caller, unlike the records of the handlers, which live
    // on the stack for one event.
    auto* record = new VKTouchEvent();
    fillTouchEvent(touch, *record);
    return record;
}

engine::Vec2 VKBase::pointInParent(const engine::Touch* touch) const
{
    engine::Node* parent = nodeInstance() ? nodeInstance()->getParent() : nullptr;
    // Without a parent the last known point is answered, so the finger seems to rest in parent
    // space while its world offsets still change.
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : m_lastPointInParent;
}

// Not a mere read: it raises the greatest offsets of the running touch. It must run before
// m_lastLocation and m_turnLocation take the new point, or the deltas and turn offsets come out as
// 0.
void VKBase::fillTouchEvent(engine::Touch* touch, VKTouchEvent& record)
{
    const engine::Vec2 location = touch->getLocation();
    const engine::Vec2 point = pointInParent(touch);
    record.x = point.x;
    record.y = point.y;
    // The plain offsets are in parent space, the "World" ones are not: under a parent scaled by 2,
    // a finger that moves 10 world points right has offsetX 5 and offsetWorldX 10.
    record.offsetX = point.x - m_startPointInParent.x;
    record.offsetY = point.y - m_startPointInParent.y;
    record.offsetWorldX = location.x - m_startLocation.x;
    record.offsetWorldY = location.y - m_startLocation.y;
    // Remembers the farthest point of the touch on each axis: 30 right and back again leaves an
    // offset of 0 and a maximum of 30.
    m_maxOffsetX = std::max(m_maxOffsetX, std::fabs(record.offsetWorldX));
    m_maxOffsetY = std::max(m_maxOffsetY, std::fabs(record.offsetWorldY));
    record.maxOffsetWorldX = m_maxOffsetX;
    record.maxOffsetWorldY = m_maxOffsetY;
    record.deltaX = location.x - m_lastLocation.x;
    record.deltaY = location.y - m_lastLocation.y;
    record.turnOffsetX = location.x - m_turnLocation.x;
    record.turnOffsetY = location.y - m_turnLocation.y;
    record.elapsedMs = VKUtils::millisecond() - m_startTime;
    record.touch = touch;
    record.base = this;
}

// --- One finger

bool VKBase::touchBegan(engine::Touch* touch, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    // Every refusal comes before the first change of state, so a refused finger leaves a touch
    // already running on this node undisturbed.
    if (!touch || !node)
        return false;
    if (!m_clickAble && !m_moveAble)
        return false;
    if (!m_enabled)
        return false;
    if (!m_invisibleTouchAble && !VKUtils::isVisibleInParent(node))
        return false;
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getId() && m_touchOneNodeOnce)
        return false;
    // One finger holds the node at a time; a second one can join only through touchesBegan.
    if (m_touching || m_secondFingerJoined)
        return false;
    if (!containsTouchLocation(touch))
        return false;
    engine::RefGuard keep(node);

    m_currentTouchId = touch->getId();
    // Unlike m_currentTouchId this one is not reset at the end of the touch; touchesBegan uses it
    // to tell the second finger from the first.
    m_firstTouchId = touch->getId();
    globalMovingTouchId = touch->getId();
    // Opens the place for a second finger. touchesEnded leaves it taken, so only a new touch frees
    // it.
    m_secondTouchId = -1;
    // Cleared before the callback below, which may itself end the touch and set it again.
    m_touchEndedByCode = false;
    m_touching = true;
    m_startPosition = node->getPosition();
    m_startPointInParent = pointInParent(touch);
    m_lastPointInParent = m_startPointInParent;
    m_startLocation = touch->getLocation();
    m_lastLocation = m_startLocation;
    m_turnLocation = m_startLocation;
    m_maxOffsetX = 0.0f;
    m_maxOffsetY = 0.0f;
    m_lastFingerDistance = 0.0;
    m_lastFingerAngle = 0.0;
    m_startTime = VKUtils::millisecond();
    m_firstMove = true;
    m_isClick = true;

    // Filled after the start values are set, so the offsets and deltas of this first record are 0
    // and the callback sees a touch that is already under way.
    VKTouchEvent record;
    fillTouchEvent(touch, record);
    const bool isTouchAble = doEventTouchAble(node, &record);
    if (!isTouchAble || m_touchEndedByCode)
    {
        // A touch ended by code inside an answer of true stays claimed by the listener and does nothing more.
        globalMovingTouchId = -1;
        m_currentTouchId = -1;
        m_touching = false;
        m_secondFingerJoined = false;
        return isTouchAble;
    }
    if (hasPressEffect())
        setEffect(true);
    return true;
}

void VKBase::touchMoved(engine::Touch* touch, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node)
        return;
    engine::RefGuard keep(node);
    const engine::Vec2 location = touch->getLocation();
    const engine::Vec2 point = pointInParent(touch);

    if (!m_twoFingerMode && !m_touchEndedByCode)
        dragStep(node, touch, location, point);

    // Stored last, because dragStep needs the former values for its steps. Stored in two-finger
    // mode too, where touchesMoved measures the second finger from m_lastLocation.
    m_lastPointInParent = point;
    m_lastLocation = location;
}

void VKBase::dragStep(engine::Node* node, engine::Touch* touch, const engine::Vec2& location,
    const engine::Vec2& point)
{
    // A click once lost does not come back within the touch, even if the finger returns. 14 points
    // right and 14 up still make a click; 15 on one axis do not.
    if (m_isClick)
    {
        m_isClick = !m_secondFingerJoined && std::fabs(location.x - m_startLocation.x) < kClickSlop &&
                    std::fabs(location.y - m_startLocation.y) < kClickSlop;
    }

    if (m_moveAble)
    {
        VKTouchEvent record;
        // Filled before the turn point may move, so the step that turns still reports its distance
        // from the former turn.
        fillTouchEvent(touch, record);

        const float dx = location.x - m_lastLocation.x;
        const float dy = location.y - m_lastLocation.y;
        // A step between -20 and 20 keeps the known direction. After steps of 25 and -10 the
        // finger still counts as moving right; a following step of -30 turns it, and the turn
        // point is where that step began.
        const bool movingRight = dx > kTurnThreshold ? true : (dx < -kTurnThreshold ? false : m_movingRight);
        const bool movingUp = dy > kTurnThreshold ? true : (dy < -kTurnThreshold ? false : m_movingUp);
        // The first step of a touch only sets the directions, since the flags may still hold those
        // of an earlier touch.
        if (!m_firstMove && (movingRight != m_movingRight || movingUp != m_movingUp))
            m_turnLocation = m_lastLocation;
        m_movingRight = movingRight;
        m_movingUp = movingUp;
        m_firstMove = false;

        if (m_horizontalMove || m_verticalMove)
        {
            // Relative mode adds the last step to where the node is now; otherwise the whole way
            // of the finger is added to the start position. With x at 100, a limit of 110 and
            // steps of 30 and -10, relative mode ends at 100, while the other mode stays at 110
            // until the finger has come back.
            engine::Vec2 target = m_relativeMove ? node->getPosition() : m_startPosition;
            const engine::Vec2 change = m_relativeMove ? point - m_lastPointInParent : point - m_startPointInParent;
            if (m_horizontalMove)
                target.x += change.x;
            if (m_verticalMove)
                target.y += change.y;
            // A rect with neither width nor height sets no limit. Otherwise both axes are clamped,
            // even one that may not move: a rect of width 100 and height 0 pins y to its lower
            // edge.
            if (m_moveAbleRect.size.width != 0.0f || m_moveAbleRect.size.height != 0.0f)
            {
                target.x = std::min(std::max(target.x, m_moveAbleRect.getMinX()), m_moveAbleRect.getMaxX());
                target.y = std::min(std::max(target.y, m_moveAbleRect.getMinY()), m_moveAbleRect.getMaxY());
            }
            // From here on the record's x and y are the proposed node position, no longer the
            // finger. The callback can refuse it, but changing the record moves nothing, as the
            // position comes from target.
            record.x = target.x;
            record.y = target.y;
            // The switches are read again because the callback may turn moving off or end the
            // touch. Returning here leaves out the moving callback too.
            if (!doEventWillMoveTo(node, &record) || !m_moveAble || m_touchEndedByCode)
                return;
            node->setPosition(target);
        }
        // Also called when both axes are locked; the record's x and y are then the finger's point
        // in parent space.
        doEventMoving(node, &record);
    }

    // A click-only node loses its pressed look once the finger has wandered off.
    if (m_clickAble && !m_isClick && !m_moveAble && (m_clickEffect || m_hasSelectedSuffix))
        setEffect(m_selected);
}

void VKBase::touchEnded(engine::Touch* touch, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    // Without m_touching there is nothing to end, as after cancelThisTouch or doOnExit. The job of
    // endThisTouch lifts m_touchEndedByCode for its own call to get past this test.
    if (!touch || !node || m_touchEndedByCode || !m_touching)
        return;
    engine::RefGuard keep(node);

    // Goes back to the selected state, not simply to unpressed, so a selected node keeps its look
    // after the touch.
    if (hasPressEffect())
        setEffect(m_selected);

    VKTouchEvent record;
    fillTouchEvent(touch, record);

    if (m_clickAble && m_isClick && !m_secondFingerJoined && m_enabled)
    {
        // The double-click slot itself decides, so an overriding node kind still needs a double-click callback.
        const int64_t now = VKUtils::millisecond();
        // The first click is not held back to wait for a second. With a speed of 300, clicks at
        // 1000 and 1200 ms give a click and a double click, and one at 1400 a double click again,
        // since each of them renews m_lastClickTime.
        if (now - m_lastClickTime > m_doubleClickSpeed || !m_onDoubleClick)
            doEventClick(node, &record);
        else
            doEventDblClick(node, &record);
        m_lastClickTime = now;
    }
    // A node that can be clicked as well reports a move end only once the finger has left the
    // click range; a node that can only be moved reports it even if the finger never moved.
    if (m_moveAble && (!m_isClick || !m_clickAble))
        doEventMoveEnded(node, &record);

    // Only the finger of this node is given back; another node may have claimed its own since.
    if (m_currentTouchId == globalMovingTouchId)
        globalMovingTouchId = -1;
    // Cleared before the touch-end callback, which therefore finds the node free for a new touch,
    // while the click and move-end callbacks still ran inside the old one.
    m_touching = false;
    m_secondFingerJoined = false;
    m_currentTouchId = -1;

    doEventTouchEnded(node, &record);
}

void VKBase::touchCancelled(engine::Touch* touch, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node)
        return;
    engine::RefGuard keep(node);
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "touchCancelled", "touch cancelled");
    {
        VKTouchEvent record;
        fillTouchEvent(touch, record);
        doEventTouchCancelled(node, &record);
    }
    // Takes the normal way out, so the look and the touch state are put back in one place and the
    // touch-end callback follows the cancel callback, unless code has ended the touch before.
    touchEnded(touch, event);
}

// --- Two fingers

void VKBase::touchesBegan(const std::vector<engine::Touch*>& touches, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    // A second finger counts only on top of a claimed first one, and only while its place is free;
    // later fingers are ignored.
    if (!node || !m_touching || !(m_zoomAble || m_rotateAble) || m_secondTouchId != -1)
        return;
    engine::RefGuard keep(node);
    // The batch may hold the first finger too, so the pick is the first touch with another id.
    auto second = std::find_if(touches.begin(), touches.end(),
        [this](const engine::Touch* touch) { return touch && touch->getId() != m_firstTouchId; });
    if (second == touches.end())
        return;

    m_secondTouchId = (*second)->getId();
    m_twoFingerMode = true;
    m_secondFingerJoined = true;
    m_isClick = false;

    // Dividing by a zero content size would give a NaN anchor (a zero-size node touched through a custom area).
    const engine::Size& size = node->getContentSize();
    // Without the anchor step the two-finger mode is on all the same; zoom and rotation then turn
    // about the node's present anchor.
    if (!m_anchorAtFingers || node->isIgnoreAnchorPointForPosition() || size.width == 0.0f || size.height == 0.0f)
        return;
    const engine::Vec2 first = node->convertToNodeSpace(m_lastLocation);
    const engine::Vec2 other = node->convertToNodeSpace((*second)->getLocation());
    const engine::Vec2 middle = (first + other) * 0.5f;
    // Taken before the node is changed, as a new position would shift the conversion. Moving both
    // the position and the anchor to the middle of the fingers keeps the picture in place: with a
    // size of 200 by 100 and a middle of (50, 50) the anchor becomes (0.25, 0.5).
    const engine::Vec2 world = node->convertToWorldSpace(middle);
    engine::Node* parent = node->getParent();
    node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    node->setAnchorPoint(engine::Vec2(middle.x / size.width, middle.y / size.height));
}

void VKBase::touchesMoved(const std::vector<engine::Touch*>& touches, engine::EventTouch* event)
{
    engine::Node* node = nodeInstance();
    if (!node || !m_touching || !m_twoFingerMode || m_touchEndedByCode)
        return;
    auto second = std::find_if(touches.begin(), touches.end(),
        [this](const engine::Touch* touch) { return touch && touch->getId() == m_secondTouchId; });
    // Only events with the second finger do a step. The first finger's moves arrive through
    // touchMoved and count at the next event of the second.
    if (second == touches.end())
        return;
    engine::RefGuard keep(node);

    const engine::Vec2 location = (*second)->getLocation();
    const double dx = static_cast<double>(location.x) - m_lastLocation.x;
    const double dy = static_cast<double>(location.y) - m_lastLocation.y;
    const double distance = std::sqrt(dx * dx + dy * dy);

    // 0 means not measured yet: the first event only stores the distance, so neither scale nor
    // rotation jumps when the finger comes down.
    if (m_lastFingerDistance != 0.0)
    {
        if (m_zoomAble)
            zoomStep(node, distance);
        // Fingers on one point have no direction.
        if (m_rotateAble && (dx != 0.0 || dy != 0.0))
            rotateStep(node, dx, dy);
    }
    m_lastFingerDistance = distance;
}

void VKBase::zoomStep(engine::Node* node, double distance)
{
    const double windowWidth = engine::Director::getInstance()->getWinSize().width;
    if (windowWidth <= 0.0)
        return;
    // The change of distance is set against the window width: at a width of 1000, spreading from
    // 200 to 300 gives 100 / 1000 * 2 + 1 = 1.2. Holding still gives 1.
    const double factor = std::max((distance - m_lastFingerDistance) / windowWidth * 2.0 + 1.0, kMinZoomFactor);
    const float scaleX = clampScale(static_cast<float>(node->getScaleX() * factor), m_zoomMinScale, m_zoomMaxScale);
    if (node->getScaleX() == node->getScaleY())
    {
        node->setScale(scaleX);
        return;
    }
    // Each axis is limited by itself, so a node with unequal scales may change its proportions at
    // a limit.
    const float scaleY = clampScale(static_cast<float>(node->getScaleY() * factor), m_zoomMinScale, m_zoomMaxScale);
    node->setScale(scaleX, scaleY);
}

void VKBase::rotateStep(engine::Node* node, double dx, double dy)
{
    // Direction of the second finger from the first, y up, in [0, 360).
    double angle = std::atan2(dy, dx) * kDegreesPerRadian;
    // atan2 answers from -180 to 180, so -90 becomes 270. A tiny negative angle can round to
    // exactly 360 here, which the next test turns into 0.
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 360.0)
        angle -= 360.0;
    // An angle of exactly 0 counts as not measured yet.
    if (m_lastFingerAngle != 0.0)
    {
        // The finger's angle grows counterclockwise and is subtracted: from 40 to 50 a rotation of
        // 30 becomes 20. Passing 0 works out too: from 350 to 10 gives 30 + 340 = 370, brought
        // back to 10.
        double rotation = node->getRotation() - (angle - m_lastFingerAngle);
        if (rotation > 360.0)
            rotation -= 360.0;
        if (rotation < 0.0)
            rotation += 360.0;
        node->setRotation(static_cast<float>(rotation));
    }
    m_lastFingerAngle = angle;
}

void VKBase::touchesEnded(const std::vector<engine::Touch*>& touches, engine::EventTouch* event)
{
    // The second finger is kept, so no further one is taken and no click is given until the touch ends.
    if (touches.empty())
        return;
    // Ends the steps in touchesMoved. The measured values go back to 0 so that the next pair of
    // fingers starts from its own distance and angle.
    m_twoFingerMode = false;
    m_lastFingerDistance = 0.0;
    m_lastFingerAngle = 0.0;
}

void VKBase::touchesCancelled(const std::vector<engine::Touch*>& touches, engine::EventTouch* event)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// --- From code

void VKBase::endThisTouch(engine::Touch* touch)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node)
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", "endThisTouch", "no touch");
        return;
    }
    // Set at once, so moves and a lift of the real finger do nothing until the job below has run.
    m_touchEndedByCode = true;
    // Taken by value because the job runs later, when the engine may have dropped the touch
    // object.
    const engine::Touch copy = *touch;
    // Keys never repeat: scheduling an existing key would replace that node's pending end.
    const std::string key = kEndTouchKey + std::to_string(++s_endTouchCounter);
    // A job on the node: it pauses off the stage, goes with the node's clean-up and dies with the node.
    node->scheduleOnce(
        [this, node, copy](float) {
            engine::RefGuard keep(node);
            engine::Touch ended = copy;
            // Lifted just for this call, which would return at once otherwise. Set again
            // afterwards, so the real lift is ignored; the next touchBegan clears it.
            m_touchEndedByCode = false;
            touchEnded(&ended, nullptr);
            m_touchEndedByCode = true;
        },
        0.0f, key);
}

void VKBase::cancelThisTouch(engine::Touch* touch)
{
    // Puts the look back but calls no callback: the reset clears m_touching, and the later lift of
    // the finger then gives neither a click nor a touch end.
    if (hasPressEffect())
        setEffect(m_selected);
    m_touchEndedByCode = true;
    resetVariable();
}

void VKBase::resetVariable()
{
    // Tested before m_currentTouchId is cleared, and given back only when it is this node's
    // finger.
    if (m_currentTouchId == globalMovingTouchId)
        globalMovingTouchId = -1;
    m_currentTouchId = -1;
    m_touching = false;
    m_secondFingerJoined = false;
    m_twoFingerMode = false;
    m_lastFingerDistance = 0.0;
    m_lastFingerAngle = 0.0;
}

// --- Selection and press effect

void VKBase::setIsSelected(bool selected)
{
    m_selected = selected;
    // The look and the callback follow on every call, even when the value has not changed.
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

void VKBase::setEffect(bool pressed)
{
    if (m_hasSelectedSuffix)
    {
        if (pressed)
            loadSpriteTextureAddSuffix(m_selectedSuffix.c_str(), m_selectedSuffixExtra.c_str(), m_selectedSuffixAsync);
        else
            loadSpriteTextureRemoveSuffix(m_selectedSuffix.c_str(), m_selectedSuffixAsync);
    }
    // Release sets plain white and, below, full opacity, not the values from before the press; a
    // node with its own tint or opacity loses it while these effects are on.
    if (m_effectColorEnabled)
        setColorAndChildren(pressed ? m_effectColor : engine::Color3B::WHITE);
    if (m_effectOpacityEnabled)
        setOpacityAndChildren(pressed ? m_effectOpacity : 255);
}

void VKBase::noClickMoveEffect()
{
    // The selected suffix is left alone, so a node that has one still swaps its texture on a
    // press.
    m_moveEffect = false;
    m_clickEffect = false;
    m_effectOpacityEnabled = false;
    m_effectColorEnabled = false;
    m_effectColor = engine::Color3B::WHITE;
    m_effectOpacity = 255;
}

void VKBase::defaultClickMoveEffect()
{
    m_moveEffect = true;
    m_clickEffect = true;
    m_effectOpacityEnabled = true;
    m_effectColorEnabled = true;
    m_effectColor = engine::Color3B(166, 166, 166);
    m_effectOpacity = 180;
}

void VKBase::setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async)
{
    // A null suffix switches the texture swap off. A null extra keeps the extra set earlier.
    m_hasSelectedSuffix = suffix != nullptr;
    m_selectedSuffix = suffix ? suffix : "";
    if (extra)
        m_selectedSuffixExtra = extra;
    m_selectedSuffixAsync = async;
}

void VKBase::setSelectedFileName(const char* file)
{
    // The file name travels as the extra beside the suffix "|", and setEffect hands over both.
    setSelectedSpriteSuffix("|", file, false);
}

const char* VKBase::getSelectedSuffix() const
{
    // Null when switched off, otherwise a pointer into the member, which the next
    // setSelectedSpriteSuffix may invalidate.
    return m_hasSelectedSuffix ? m_selectedSuffix.c_str() : nullptr;
}

void VKBase::setDisabledSpriteSuffix(const char* suffix, const char* extra)
{
    // Keeps the same rules as setSelectedSpriteSuffix: null switches it off, and a null extra
    // keeps the former one.
    m_hasDisabledSuffix = suffix != nullptr;
    m_disabledSuffix = suffix ? suffix : "";
    if (extra)
        m_disabledSuffixExtra = extra;
}

void VKBase::setDisabledFileName(const char* file)
{
    setDisabledSpriteSuffix("|", file);
}

const char* VKBase::getDisabledSuffix() const
{
    return m_hasDisabledSuffix ? m_disabledSuffix.c_str() : nullptr;
}

void VKBase::setOpacityAndChildren(unsigned char opacity)
{
    engine::Node* node = nodeInstance();
    if (!node)
        return;
    node->setOpacity(opacity);
    // A cascading node hands its opacity down itself. Setting the children too would apply it
    // twice: 180 on 180 would show as about 127.
    if (node->isCascadeOpacityEnabled())
        return;
    for (engine::Node* child : node->getChildren())
    {
        // A VKBase child passes the value on to its own children; a plain child takes it for
        // itself alone.
        if (VKBase* base = convertToVKBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void VKBase::setColorAndChildren(const engine::Color3B& color)
{
    engine::Node* node = nodeInstance();
    if (!node)
        return;
    node->setColor(color);
    // As with opacity: a cascading node tints its children already, and a second pass would darken
    // them twice.
    if (node->isCascadeColorEnabled())
        return;
    for (engine::Node* child : node->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}
