#include "platform/events/EventDispatcher.h"

#include "platform/events/EventCustom.h"
#include "platform/events/EventKeyboard.h"
#include "platform/events/EventListener.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/EventListenerKeyboard.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

// Listener order is worked out afresh for every dispatch instead of being cached: nodes do not tell the
// dispatcher when their z order, parent or running state changes, and dispatches come a few times a frame
// at most. Scene-graph order walks each tree that holds a running listener node the way drawing does
// (children sorted by local z then arrival; negative-z children before their parent), numbers the nodes
// in that order, then sorts the listener nodes by (global z, number), the last drawn first.
//
// Mutation during a dispatch: every registration gets a serial, and a dispatch calls only listeners whose
// serial is older than the dispatch, so additions (and re-registrations) wait for the next one. Removal
// clears the listener's registered flag at once, so it is skipped, but the list entry and its reference
// stay until the outermost dispatch returns; only then are dead entries dropped and released. A node's
// scene-graph listeners are chained from the node itself and unlinked at once, so nothing keyed by a node's
// address outlives it, and tearing a node down touches only the node and its own listeners.
//
// Removal outside a dispatch releases at once and leaves an empty entry where the listener was (each
// listener knows its slot). Removal never compacts: a list is compacted, keeping the order, when a
// registration or an outermost dispatch finds half of it empty. Tearing down n listeners therefore costs
// O(n) and touches no other listener.

namespace engine
{

namespace
{

constexpr size_t kTypeCount = 4;

size_t indexOf(EventListener::Type type)
{
    return static_cast<size_t>(type);
}

bool drawsBefore(const Node* a, const Node* b)
{
    if (a->getLocalZOrder() != b->getLocalZOrder())
        return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

Node* rootOf(Node* node)
{
    while (node->getParent())
        node = node->getParent();
    return node;
}

// A node with scene-graph listeners, where drawing puts it.
struct DrawPlace
{
    float globalZ;
    int drawIndex;
    const Node* node;
};

} // namespace

struct EventDispatcher::Impl
{
    struct Entry
    {
        EventListener* listener;
        uint64_t serial;
    };

    std::vector<Entry> lists[kTypeCount];
    EventDispatcher* owner = nullptr;
    // Empty entries left by removals outside a dispatch, per list.
    size_t emptyCounts[kTypeCount] = {};
    uint64_t nextSerial = 1;
    int dispatchDepth = 0;
    bool hasDeadEntries = false;
    bool isPurging = false;
    // One ordered list per nesting level, reused so that a dispatch does not allocate once warm.
    std::vector<std::vector<EventListener*>> orderedScratch;
    std::vector<std::vector<Touch*>> touchScratch;
    std::vector<DrawPlace> places;
    std::vector<Node*> roots;

    static bool isLive(const Entry& entry)
    {
        return entry.listener && entry.listener->m_isRegistered && entry.listener->m_serial == entry.serial;
    }

    // Registered before the dispatch began, not paused, and its node (if any) on the stage.
    static bool isActive(const EventListener* listener, uint64_t serialLimit)
    {
        if (!listener->m_isRegistered || listener->m_serial >= serialLimit || listener->m_isPaused)
            return false;
        return !listener->m_node || listener->m_node->isRunning();
    }

    bool checkAddable(EventListener* listener, const char* function) const
    {
        if (!listener)
        {
            ENGINE_LOG("%s: null listener", function);
            return false;
        }
        if (listener->m_isRegistered)
        {
            ENGINE_LOG("%s: listener already registered", function);
            return false;
        }
        if (listener->m_type == EventListener::Type::Custom)
        {
            ENGINE_LOG("%s: custom listeners go through addCustomEventListener", function);
            return false;
        }
        return true;
    }

    void registerListener(EventListener* listener)
    {
        const size_t type = indexOf(listener->m_type);
        compactIfHalfEmpty(type);
        listener->retain();
        listener->m_isRegistered = true;
        listener->m_dispatcher = owner;
        listener->m_serial = nextSerial++;
        auto& list = lists[type];
        listener->m_slot = list.size();
        list.push_back({listener, listener->m_serial});
    }

    // Appends to the node's chain, which keeps registration order.
    static void linkToNode(EventListener* listener, Node* node)
    {
        listener->m_node = node;
        listener->m_nextOfNode = nullptr;
        EventListener** link = &node->m_firstListener;
        while (*link)
            link = &(*link)->m_nextOfNode;
        *link = listener;
    }

    static void unlinkFromNode(EventListener* listener)
    {
        Node* node = listener->m_node;
        if (!node)
            return;
        for (EventListener** link = &node->m_firstListener; *link; link = &(*link)->m_nextOfNode)
        {
            if (*link == listener)
            {
                *link = listener->m_nextOfNode;
                break;
            }
        }
        listener->m_nextOfNode = nullptr;
        listener->m_node = nullptr;
    }

    void compactIdleLists()
    {
        for (size_t type = 0; type < kTypeCount; ++type)
            compactIfHalfEmpty(type);
    }

    // Only between dispatches: a dispatch walks the lists by index.
    void compactIfHalfEmpty(size_t type)
    {
        if (dispatchDepth > 0 || isPurging || emptyCounts[type] * 2 <= lists[type].size())
            return;
        std::vector<EventListener*> dead;
        compact(type, &dead);
        for (EventListener* listener : dead)
            listener->release();
    }

    void unregister(EventListener* listener)
    {
        if (!listener->m_isRegistered)
            return;
        listener->m_isRegistered = false;
        unlinkFromNode(listener);
        if (listener->m_type == EventListener::Type::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(listener)->m_claimedTouches.clear();
        if (dispatchDepth > 0 || isPurging)
        {
            hasDeadEntries = true;
            return;
        }
        const size_t type = indexOf(listener->m_type);
        auto& list = lists[type];
        assert(listener->m_slot < list.size() && list[listener->m_slot].listener == listener);
        if (listener->m_slot < list.size() && list[listener->m_slot].listener == listener)
        {
            list[listener->m_slot].listener = nullptr;
            ++emptyCounts[type];
            listener->release();
        }
    }

    // Drops empty and dead entries of one list, keeping the order; dead listeners go to `dead` for release.
    void compact(size_t type, std::vector<EventListener*>* dead)
    {
        auto& list = lists[type];
        size_t kept = 0;
        for (const Entry& entry : list)
        {
            if (isLive(entry))
            {
                entry.listener->m_slot = kept;
                list[kept++] = entry;
            }
            else if (entry.listener && dead)
            {
                dead->push_back(entry.listener);
            }
        }
        list.resize(kept);
        emptyCounts[type] = 0;
    }

    // Releasing a listener may destroy what its callbacks captured, and that may remove more listeners:
    // the lists are made consistent before any release, and the loop runs until nothing is left to drop.
    void purgeIfIdle()
    {
        if (dispatchDepth > 0 || isPurging)
            return;
        isPurging = true;
        std::vector<EventListener*> dead;
        while (hasDeadEntries)
        {
            hasDeadEntries = false;
            for (size_t type = 0; type < kTypeCount; ++type)
                compact(type, &dead);
            for (EventListener* listener : dead)
                listener->release();
            dead.clear();
        }
        isPurging = false;
    }

    // The node's listeners in any dispatcher (a listener knows its own); removal unlinks them one by one.
    static void removeForTarget(Node* target, bool recursive)
    {
        if (!target)
            return;
        // Taken from the front each time: a release may remove other listeners of the node.
        while (EventListener* listener = target->m_firstListener)
        {
            EventDispatcher* dispatcher = listener->m_dispatcher;
            if (dispatcher && listener->m_isRegistered)
                dispatcher->m_impl->unregister(listener);
            else
                unlinkFromNode(listener);
        }
        if (recursive)
        {
            std::vector<Node*> children = target->getChildren();
            for (Node* child : children)
                removeForTarget(child, true);
        }
    }

    static void pauseForTarget(Node* target, bool recursive, bool isPaused)
    {
        if (!target)
            return;
        for (EventListener* listener = target->m_firstListener; listener; listener = listener->m_nextOfNode)
            listener->m_isPaused = isPaused;
        if (recursive)
        {
            for (Node* child : target->getChildren())
                pauseForTarget(child, true, isPaused);
        }
    }

    void numberInDrawOrder(Node* node, int& drawIndex)
    {
        const std::vector<Node*>& children = node->getChildren();
        const std::vector<Node*>* ordered = &children;
        std::vector<Node*> sorted;
        if (!std::is_sorted(children.begin(), children.end(), drawsBefore))
        {
            sorted = children;
            std::stable_sort(sorted.begin(), sorted.end(), drawsBefore);
            ordered = &sorted;
        }
        size_t i = 0;
        for (; i < ordered->size() && (*ordered)[i]->getLocalZOrder() < 0; ++i)
            numberInDrawOrder((*ordered)[i], drawIndex);
        if (node->m_firstListener)
            places.push_back({node->getGlobalZOrder(), drawIndex, node});
        ++drawIndex;
        if (Node* overlay = node->getOverlayNode())
            numberInDrawOrder(overlay, drawIndex);
        for (; i < ordered->size(); ++i)
            numberInDrawOrder((*ordered)[i], drawIndex);
    }

    void appendSceneGraphListeners(EventListener::Type type, uint64_t serialLimit, std::vector<EventListener*>& out)
    {
        roots.clear();
        for (const Entry& entry : lists[indexOf(type)])
        {
            EventListener* listener = entry.listener;
            if (!isLive(entry) || !listener->m_node || !isActive(listener, serialLimit))
                continue;
            Node* root = rootOf(listener->m_node);
            if (std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
        }
        if (roots.empty())
            return;
        places.clear();
        int drawIndex = 0;
        for (Node* root : roots)
            numberInDrawOrder(root, drawIndex);
        // Numbered in draw order, so reversed they are front first; global z then needs a sort only when
        // some node sets one.
        std::reverse(places.begin(), places.end());
        auto inFront = [](const DrawPlace& a, const DrawPlace& b) {
            if (a.globalZ != b.globalZ)
                return a.globalZ > b.globalZ;
            return a.drawIndex > b.drawIndex;
        };
        if (!std::is_sorted(places.begin(), places.end(), inFront))
            std::sort(places.begin(), places.end(), inFront);
        for (const DrawPlace& place : places)
        {
            for (EventListener* listener = place.node->m_firstListener; listener; listener = listener->m_nextOfNode)
            {
                if (listener->m_type == type && listener->m_serial < serialLimit && listener->m_dispatcher == owner)
                    out.push_back(listener);
            }
        }
    }

    void appendFixedListeners(EventListener::Type type, uint64_t serialLimit, bool negative,
                              std::vector<EventListener*>& out)
    {
        size_t first = out.size();
        for (const Entry& entry : lists[indexOf(type)])
        {
            EventListener* listener = entry.listener;
            if (!isLive(entry) || listener->m_node || listener->m_serial >= serialLimit)
                continue;
            if ((listener->m_fixedPriority < 0) == negative)
                out.push_back(listener);
        }
        // Serials are unique, so ties in priority keep the order of registration.
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const EventListener* a, const EventListener* b) {
                      if (a->m_fixedPriority != b->m_fixedPriority)
                          return a->m_fixedPriority < b->m_fixedPriority;
                      return a->m_serial < b->m_serial;
                  });
    }

    void collectOrdered(EventListener::Type type, uint64_t serialLimit, std::vector<EventListener*>& out)
    {
        out.clear();
        appendFixedListeners(type, serialLimit, true, out);
        appendSceneGraphListeners(type, serialLimit, out);
        appendFixedListeners(type, serialLimit, false, out);
    }

    void dropClaims(const Touch* touch)
    {
        for (const Entry& entry : lists[indexOf(EventListener::Type::TouchOneByOne)])
        {
            if (!entry.listener)
                continue;
            auto& claims = static_cast<EventListenerTouchOneByOne*>(entry.listener)->m_claimedTouches;
            claims.erase(std::remove(claims.begin(), claims.end(), touch), claims.end());
        }
    }

    // Counts the nesting and drops dead entries when the outermost dispatch ends.
    class DispatchScope
    {
    public:
        explicit DispatchScope(Impl& impl) : m_impl(impl) { ++m_impl.dispatchDepth; }
        ~DispatchScope()
        {
            --m_impl.dispatchDepth;
            m_impl.purgeIfIdle();
        }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        Impl& m_impl;
    };

    bool offerTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event);
    void offerTouches(const std::vector<Touch*>& touches, EventTouch* event, uint64_t serialLimit);
};

namespace
{

// Keeps the listener and its node alive across one callback.
class CallbackGuard
{
public:
    explicit CallbackGuard(EventListener* listener) : m_listener(listener), m_node(listener->getSceneGraphNode()) {}

private:
    RefGuard m_listener;
    RefGuard m_node;
};

} // namespace

// Answers whether the touch goes no further.
bool EventDispatcher::Impl::offerTouch(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch* event)
{
    if (event->getEventCode() == EventTouch::EventCode::Began)
    {
        if (!listener->onTouchBegan)
            return false;
        bool isClaimed = false;
        {
            CallbackGuard guard(listener);
            isClaimed = listener->onTouchBegan(touch, event);
        }
        if (!isClaimed)
            return false;
        if (listener->m_isRegistered)
            listener->m_claimedTouches.push_back(touch);
        return listener->m_isSwallowing;
    }

    auto& claims = listener->m_claimedTouches;
    auto claim = std::find(claims.begin(), claims.end(), touch);
    if (claim == claims.end())
        return false;
    EventListenerTouchOneByOne::Callback* callback = &listener->onTouchMoved;
    switch (event->getEventCode())
    {
    case EventTouch::EventCode::Ended:
        callback = &listener->onTouchEnded;
        claims.erase(claim);
        break;
    case EventTouch::EventCode::Cancelled:
        callback = &listener->onTouchCancelled;
        claims.erase(claim);
        break;
    default:
        break;
    }
    if (*callback)
    {
        CallbackGuard guard(listener);
        (*callback)(touch, event);
    }
    return listener->m_isSwallowing;
}

void EventDispatcher::Impl::offerTouches(const std::vector<Touch*>& touches, EventTouch* event, uint64_t serialLimit)
{
    // Ordered lists of this level; a nested dispatch uses the next level.
    size_t level = static_cast<size_t>(dispatchDepth);
    if (orderedScratch.size() < level + 1)
        orderedScratch.resize(level + 1);
    if (touchScratch.size() < level + 1)
        touchScratch.resize(level + 1);
    std::vector<EventListener*> ordered;
    std::vector<Touch*> unswallowed;
    ordered.swap(orderedScratch[level]);
    unswallowed.swap(touchScratch[level]);
    unswallowed.clear();

    const EventTouch::EventCode code = event->getEventCode();
    const bool isLast = code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled;
    collectOrdered(EventListener::Type::TouchOneByOne, serialLimit, ordered);
    for (Touch* touch : touches)
    {
        if (!touch)
            continue;
        if (code == EventTouch::EventCode::Began)
            dropClaims(touch);
        bool isSwallowed = false;
        for (EventListener* listener : ordered)
        {
            if (!isActive(listener, serialLimit))
                continue;
            isSwallowed = offerTouch(static_cast<EventListenerTouchOneByOne*>(listener), touch, event);
            if (isSwallowed)
                break;
        }
        if (!isSwallowed)
            unswallowed.push_back(touch);
        if (isLast)
            dropClaims(touch);
    }

    if (!unswallowed.empty())
    {
        collectOrdered(EventListener::Type::TouchAllAtOnce, serialLimit, ordered);
        for (EventListener* listener : ordered)
        {
            if (!isActive(listener, serialLimit))
                continue;
            auto* allAtOnce = static_cast<EventListenerTouchAllAtOnce*>(listener);
            EventListenerTouchAllAtOnce::Callback* callback = &allAtOnce->onTouchesBegan;
            if (code == EventTouch::EventCode::Moved)
                callback = &allAtOnce->onTouchesMoved;
            else if (code == EventTouch::EventCode::Ended)
                callback = &allAtOnce->onTouchesEnded;
            else if (code == EventTouch::EventCode::Cancelled)
                callback = &allAtOnce->onTouchesCancelled;
            if (*callback)
            {
                CallbackGuard guard(listener);
                (*callback)(unswallowed, event);
            }
        }
    }
    ordered.swap(orderedScratch[level]);
    unswallowed.swap(touchScratch[level]);
}

EventDispatcher::EventDispatcher() : m_impl(new Impl())
{
    m_impl->owner = this;
}

EventDispatcher::~EventDispatcher()
{
    for (auto& list : m_impl->lists)
    {
        for (const Impl::Entry& entry : list)
        {
            if (!entry.listener || !entry.listener->m_isRegistered || entry.listener->m_dispatcher != this)
                continue;
            entry.listener->m_isRegistered = false;
            entry.listener->m_dispatcher = nullptr;
            Impl::unlinkFromNode(entry.listener);
        }
    }
    std::vector<Impl::Entry> all;
    for (auto& list : m_impl->lists)
    {
        all.insert(all.end(), list.begin(), list.end());
        list.clear();
    }
    for (const Impl::Entry& entry : all)
    {
        if (entry.listener)
            entry.listener->release();
    }
    delete m_impl;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!m_impl->checkAddable(listener, "addEventListenerWithSceneGraphPriority"))
        return;
    if (!node)
    {
        ENGINE_LOG("addEventListenerWithSceneGraphPriority: null node");
        return;
    }
    listener->m_fixedPriority = 0;
    listener->m_isPaused = !node->isRunning();
    m_impl->registerListener(listener);
    Impl::linkToNode(listener, node);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (!m_impl->checkAddable(listener, "addEventListenerWithFixedPriority"))
        return;
    listener->m_node = nullptr;
    listener->m_fixedPriority = fixedPriority;
    listener->m_isPaused = false;
    m_impl->registerListener(listener);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    if (!listener || !listener->m_isRegistered || listener->m_node ||
        listener->m_type == EventListener::Type::Custom)
    {
        ENGINE_LOG("setPriority: not a registered fixed-priority listener");
        return;
    }
    listener->m_fixedPriority = fixedPriority;
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    m_impl->registerListener(listener);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener)
        m_impl->unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    std::vector<EventListener*> matching;
    for (const Impl::Entry& entry : m_impl->lists[indexOf(EventListener::Type::Custom)])
    {
        if (Impl::isLive(entry) && *static_cast<EventListenerCustom*>(entry.listener)->m_eventName == eventName)
            matching.push_back(entry.listener);
    }
    for (EventListener* listener : matching)
        m_impl->unregister(listener);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    Impl::pauseForTarget(target, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    Impl::pauseForTarget(target, recursive, false);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    Impl::removeForTarget(target, recursive);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    if (!event || event->getTouches().empty())
        return;
    m_impl->compactIdleLists();
    const uint64_t serialLimit = m_impl->nextSerial;
    Impl::DispatchScope scope(*m_impl);
    m_impl->offerTouches(event->getTouches(), event, serialLimit);
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event)
{
    if (!event)
        return;
    m_impl->compactIdleLists();
    const uint64_t serialLimit = m_impl->nextSerial;
    std::vector<EventListener*> ordered;
    m_impl->collectOrdered(EventListener::Type::Keyboard, serialLimit, ordered);
    Impl::DispatchScope scope(*m_impl);
    for (EventListener* listener : ordered)
    {
        auto* keyboard = static_cast<EventListenerKeyboard*>(listener);
        if (!Impl::isActive(listener, serialLimit) || !keyboard->onKeyReleased)
            continue;
        CallbackGuard guard(listener);
        keyboard->onKeyReleased(event->getKeyCode(), event);
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    m_impl->compactIdleLists();
    const uint64_t serialLimit = m_impl->nextSerial;
    Impl::DispatchScope scope(*m_impl);
    EventCustom event(eventName, userData);
    auto& list = m_impl->lists[indexOf(EventListener::Type::Custom)];
    // By index: listeners added by a callback are appended (and skipped by their serial).
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        auto* listener = static_cast<EventListenerCustom*>(list[i].listener);
        if (!listener || !Impl::isActive(listener, serialLimit) || *listener->m_eventName != eventName ||
            !listener->m_callback)
        {
            continue;
        }
        CallbackGuard guard(listener);
        listener->m_callback(&event);
    }
}

} // namespace engine
