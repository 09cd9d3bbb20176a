#pragma once

#include <functional>
#include <string>

namespace engine
{

class EventCustom;
class EventKeyboard;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers touches, key releases and named custom events to listeners. Owned by the director.
// Main thread only.
//
// Order of touch and keyboard listeners: fixed priorities below 0 (ascending), then scene-graph listeners
// front to back in draw order (the node drawn last is asked first: global z, then visit order, where a
// node's negative-z children are drawn before it), then fixed priorities 0 and above (ascending). Equal
// places keep the order of registration. Invisible nodes keep their place: hiding does not stop touches.
//
// Listeners are retained while registered. During a dispatch a listener added (or registered again) takes
// part from the next dispatch; a removed or paused one is skipped at once. A listener and its node are kept
// alive until their callback returns, so callbacks may remove them, destroy the node or replace the scene.
class EventDispatcher
{
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A touch or keyboard listener ordered by the node's place in the scene graph. The node is not retained:
    // its listeners go when it is destroyed. Paused while the node is not running. A listener already
    // registered, a custom listener or a null argument is refused with a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A touch or keyboard listener with a fixed place (see the order above); never paused by a node.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Moves a fixed-priority listener; a scene-graph or unregistered listener is left as it is (logged).
    void setPriority(EventListener* listener, int fixedPriority);
    // Answers the listener, kept by the dispatcher until removed (retain it to keep it longer).
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    // Any kind; an unregistered listener is ignored.
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);

    // Listeners bound to the node (and its descendants when recursive); removal reaches them in whichever
    // dispatcher they are registered, so a dying node leaves none behind.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForTarget(Node* target, bool recursive = false);

    // One-by-one listeners get each touch in turn; all-at-once listeners get the touches left unswallowed.
    // Ended and cancelled touches lose their claims. A began touch starts with no claims.
    void dispatchTouchEvent(EventTouch* event);
    // Offered to every active keyboard listener.
    void dispatchKeyboardEvent(EventKeyboard* event);
    // Same-name listeners in registration order, synchronously.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace engine
