/*
 * Keeps the tree of nodes that makes up a scene, in which a parent holds a reference to each child
 * and state flows downwards. Transform setters only mark the node; visit later sorts the children,
 * rebuilds the world transforms that changed and draws. Opacity and colour are instead pushed
 * through the subtree as soon as they are set. The enter and exit hooks walk the tree and resume
 * or pause each node's timers, actions and event listeners, which live in the director's services.
 * cleanup drops timers and actions, and the destructor takes the node out of all three services.
 */
#include "platform/scene/Node.h"

#include "platform/actions/ActionManager.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scheduler/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

namespace engine
{

namespace
{

// Shared by every node so that a reorder always lands after every earlier arrival.
uint64_t g_nextOrderOfArrival = 1;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// How many siblings ahead a walk over the children asks for; far enough to hide a memory fetch behind the
// hooks of the nodes in between. A node's listeners are asked for half as far ahead, once the node's own
// lines (which link to them) have come in.
constexpr size_t kPrefetchAhead = 12;
constexpr size_t kListenerPrefetchAhead = kPrefetchAhead / 2;

// The lines of a node's header, links and tree fields (a Ref's block starts on a line).
void prefetchNodeLines(const Node* node)
{
    const char* start = reinterpret_cast<const char*>(node);
    __builtin_prefetch(start);
    __builtin_prefetch(start + 64);
}

} // namespace

Node::Node() = default;

// Walks over the children touch each node's first lines and, entering and leaving, its listeners; a tree too
// large for the caches would otherwise wait on memory at every child. Memory serves a few lines at a time, so
// a walk asks only for what it reads. `step` is +1 walking forwards, -1 backwards.
void Node::prefetchChild(const std::vector<Node*>& children, size_t index, int step, bool withListeners)
{
    const size_t count = children.size();
    // A backward walk near the front wraps below zero: index 5 minus 12 becomes a huge size_t, so
    // the one test against count covers both ends.
    const size_t nodeAhead = step > 0 ? index + kPrefetchAhead : index - kPrefetchAhead;
    if (nodeAhead < count)
        prefetchNodeLines(children[nodeAhead]);
    const size_t listenerAhead = step > 0 ? index + kListenerPrefetchAhead : index - kListenerPrefetchAhead;
    if (withListeners && listenerAhead < count)
    {
        if (const EventListener* listener = children[listenerAhead]->m_firstListener)
        {
            __builtin_prefetch(listener);
            __builtin_prefetch(reinterpret_cast<const char*>(listener) + 64);
        }
    }
}

Node::~Node()
{
    // The children get no exit or cleanup hooks here; a child whose last reference this was leaves
    // the services in its own destructor.
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, false);
        Node* child = m_children[i];
        // A child that others still hold lives on, and must not point at a dead parent.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_userObject)
        m_userObject->release();

    // The update callback captures this as a plain pointer, so it must not outlive the node.
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    // The linked scheduler first: it may not be the director's, and it must not keep a link to a dead node.
    if (m_scheduler)
        m_scheduler->unscheduleAllForNode(this);
    director->getScheduler()->unscheduleAllForNode(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create()
{
    auto* node = new Node();
    return autoreleaseIfInitialised(node, node->init());
}

bool Node::init()
{
    return true;
}

void Node::markTransformDirty()
{
    m_isTransformChanged = true;
}

void Node::setPosition(const Vec2& position)
{
    if (m_position == position)
        return;
    m_position = position;
    markTransformDirty();
}

void Node::setPositionX(float x)
{
    m_position.x = x;
    markTransformDirty();
}

void Node::setPositionY(float y)
{
    m_position.y = y;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (m_anchorPoint == anchor)
        return;
    m_anchorPoint = anchor;
    // Kept in step with the size here and in setContentSize: 200x100 with anchor (0.5, 0.5) gives
    // (100, 50).
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(size.width * m_anchorPoint.x, size.height * m_anchorPoint.y);
    markTransformDirty();
}

void Node::setScale(float scale)
{
    m_scaleX = m_scaleY = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX)
{
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY)
{
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees)
{
    m_rotationX = m_rotationY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees)
{
    m_rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees)
{
    m_rotationY = degrees;
    markTransformDirty();
}

void Node::setAdditionalTransform(const AffineTransform* transform)
{
    m_hasAdditionalTransform = transform != nullptr;
    m_additionalTransform = transform ? *transform : AffineTransform::IDENTITY;
    markTransformDirty();
}

void Node::setVisible(bool visible)
{
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    // visit skips a hidden node, so its world transform may be stale by the time it is shown
    // again; the mark makes visit rebuild it and those below it.
    markTransformDirty();
}

void Node::setOpacity(uint8_t opacity)
{
    m_realOpacity = opacity;
    const uint8_t parentOpacity =
        (m_parent && m_parent->isCascadeOpacityEnabled()) ? m_parent->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::setColor(const Color3B& color)
{
    m_realColor = color;
    const Color3B parentColor =
        (m_parent && m_parent->isCascadeColorEnabled()) ? m_parent->getDisplayedColor() : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is taken as int and so cannot overflow: 128 under a parent of 128 gives 16384 /
    // 255 = 64, and a parent of 255 changes nothing.
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
    updateColor();
    // Children of a node without cascade are told 255, so they show their own opacity.
    const uint8_t passed = m_isCascadeOpacityEnabled ? m_displayedOpacity : 255;
    for (Node* child : m_children)
        child->updateDisplayedOpacity(passed);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255);
    updateColor();
    const Color3B passed = m_isCascadeColorEnabled ? m_displayedColor : Color3B::WHITE;
    for (Node* child : m_children)
        child->updateDisplayedColor(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    if (m_isCascadeOpacityEnabled == enabled)
        return;
    m_isCascadeOpacityEnabled = enabled;
    // Setting the same value again sends the new cascade state through the subtree.
    setOpacity(m_realOpacity);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    if (m_isCascadeColorEnabled == enabled)
        return;
    m_isCascadeColorEnabled = enabled;
    setColor(m_realColor);
}

void Node::setLocalZOrder(int z)
{
    if (z == m_localZOrder)
        return;
    if (m_parent)
    {
        // The parent makes the change because it must also learn that its children need sorting.
        m_parent->reorderChild(this, z);
        return;
    }
    m_localZOrder = z;
    m_orderOfArrival = g_nextOrderOfArrival++;
}

void Node::setGlobalZOrder(float z)
{
    m_globalZOrder = z;
}

void Node::setUserObject(Ref* object)
{
    assignRetained(m_userObject, object);
}

void Node::addChild(Node* child)
{
    addChild(child, child ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (child)
        child->m_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child)
        child->m_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder)
{
    assert(child && child != this && !child->m_parent);
    // Where assert is compiled out, a bad child is logged and the tree's links stay as they were.
    if (!child || child == this || child->m_parent)
    {
        ENGINE_LOG("%s: %s", __func__, child ? "child already has a parent" : "null child");
        return;
    }
    // This reference belongs to the parent; detachChild or the destructor gives it back.
    child->retain();
    m_children.push_back(child);
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    child->m_parent = this;
    child->markTransformDirty();
    // The child sits at the end of the list, whatever its z, until the next sortAllChildren.
    m_isReorderChildDirty = true;

    if (m_isCascadeOpacityEnabled)
        child->updateDisplayedOpacity(m_displayedOpacity);
    if (m_isCascadeColorEnabled)
        child->updateDisplayedColor(m_displayedColor);

    // Before a node runs, its children wait for its own onEnter. If it runs but its transition is
    // still going, the child gets the second hook later, through the parent's
    // onEnterTransitionDidFinish.
    if (m_isRunning)
    {
        child->onEnter();
        if (m_hasEnterTransitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup)
{
    // The hooks below may remove other children, so the child is looked up again before erasing. From the
    // back: removing all children detaches the last one each time, and that must not cost a search.
    if (m_isRunning)
    {
        // The child is still linked to its parent during the hooks, so getScene works inside them.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, timers and actions stay registered, paused by onExit if the child was
    // running, and resume when it enters again.
    if (cleanup)
        child->cleanup();
    auto it = std::find(m_children.rbegin(), m_children.rend(), child);
    // A hook already removed the child, and the parent's reference was given back then.
    if (it == m_children.rend())
        return;
    // A reverse iterator's base is one place further on, so stepping once first yields the child
    // itself: for the last child, next(rbegin()).base() is end() - 1.
    m_children.erase(std::next(it).base());
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    while (!m_children.empty())
    {
        prefetchChild(m_children, m_children.size() - 1, -1, true);
        detachChild(m_children.back(), cleanup);
    }
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : m_children)
    {
        if (child->m_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : m_children)
    {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->m_parent != this)
        return;
    if (child->m_localZOrder == localZOrder)
        return;
    child->m_localZOrder = localZOrder;
    // A fresh number puts the child after siblings of the same z. Of A and B, both at 0 in that
    // order, moving A to 1 and back to 0 leaves it drawn after B.
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_isReorderChildDirty = true;
}

void Node::sortAllChildren()
{
    if (!m_isReorderChildDirty)
        return;
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder)
            return a->m_localZOrder < b->m_localZOrder;
        // std::sort is not stable; the arrival number, different for each child, is what keeps
        // equal z in a fixed order.
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_isReorderChildDirty = false;
}

Scene* Node::getScene() const
{
    const Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

AffineTransform Node::getNodeToParentTransform() const
{
    float x = m_position.x;
    float y = m_position.y;
    // Adding the anchor here cancels the subtraction below at scale 1 and rotation 0, so the
    // position becomes the lower left corner. With size 200x100, a middle anchor and position (10,
    // 20), tx is 110 - 100 = 10, against 10 - 100 = -90 when the anchor counts.
    if (m_ignoreAnchorPointForPosition)
    {
        x += m_anchorPointInPoints.x;
        y += m_anchorPointInPoints.y;
    }
    // Positive degrees turn clockwise with y up, so the angles enter negated.
    const float radiansX = -m_rotationX * kDegreesToRadians;
    const float radiansY = -m_rotationY * kDegreesToRadians;
    const float cx = std::cos(radiansX);
    const float sx = std::sin(radiansX);
    const float cy = std::cos(radiansY);
    const float sy = std::sin(radiansY);

    AffineTransform t;
    // (a, b) is where the node's x axis goes and (c, d) its y axis. At 90 degrees the sine is -1,
    // so a = 0 and b = -1: right turns to down, which is clockwise.
    t.a = cy * m_scaleX;
    t.b = sy * m_scaleX;
    t.c = -sx * m_scaleY;
    t.d = cx * m_scaleY;
    const Vec2& ap = m_anchorPointInPoints;
    // Chosen so that the anchor point lands on (x, y) whatever the scale and rotation, which makes
    // it the pivot.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    // The additional transform acts first, in the node's own space; the node's scale, rotation and
    // position follow.
    if (m_hasAdditionalTransform)
        return m_additionalTransform.concat(t);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const
{
    return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    // Works up from the live values and not from m_worldTransform, which is only as fresh as the
    // last visit.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const
{
    return getNodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measured from the anchor: with size 200x100 and a middle anchor, the node point (110, 50)
    // becomes (10, 0).
    return convertToNodeSpace(worldPoint) - m_anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + m_anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const
{
    // In the parent's space and from this node's size alone; children reaching beyond it are not
    // counted.
    return getNodeToParentTransform().apply(Rect(0.0f, 0.0f, m_contentSize.width, m_contentSize.height));
}

void Node::onEnter()
{
    m_hasEnterTransitionFinished = false;
    // An index and not an iterator, because a child's onEnter may add siblings and move the
    // vector's storage. Such a sibling is not entered by insertChild, as m_isRunning is still
    // false, but by this loop, which reads the size anew each round.
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, true);
        m_children[i]->onEnter();
    }
    resume();
    m_isRunning = true;
}

void Node::onEnterTransitionDidFinish()
{
    m_hasEnterTransitionFinished = true;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, false);
        m_children[i]->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, false);
        m_children[i]->onExitTransitionDidStart();
    }
}

void Node::onExit()
{
    pause();
    // Cleared before the children exit, so a child added by one of their hooks is not entered.
    m_isRunning = false;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, true);
        m_children[i]->onExit();
    }
}

void Node::cleanup()
{
    // Event listeners are not touched here; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        prefetchChild(m_children, i, 1, false);
        m_children[i]->cleanup();
    }
}

Action* Node::runAction(Action* action)
{
    assert(action);
    if (!action)
        return nullptr;
    // On a node that is not running the action is added paused, and starts when onEnter calls
    // resume.
    Director::getInstance()->getActionManager()->addAction(action, this, !m_isRunning);
    return action;
}

void Node::stopAllActions()
{
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag)
{
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    Director::getInstance()->getScheduler()->scheduleNodeUpdate([this](float dt) { update(dt); }, this, priority,
                                                                !m_isRunning);
}

void Node::unscheduleUpdate()
{
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key)
{
    Director::getInstance()->getScheduler()->scheduleNode(callback, this, interval, repeat, delay, !m_isRunning, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delaySeconds, const std::string& key)
{
    schedule(callback, 0.0f, 0, delaySeconds, key);
}

void Node::unschedule(const std::string& key)
{
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks()
{
    Director::getInstance()->getScheduler()->unscheduleAllForNode(this);
}

bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::pause()
{
    // Covers this node alone; onExit reaches the children by its own walk.
    Director* director = Director::getInstance();
    director->getScheduler()->setNodePaused(this, true);
    director->getActionManager()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    Director* director = Director::getInstance();
    director->getScheduler()->setNodePaused(this, false);
    director->getActionManager()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged)
{
    // A hidden node hides its whole subtree, and its dirty flag stays set for the first visit
    // after it is shown.
    if (!m_isVisible)
        return;
    // Handed on to the children, since a moved ancestor makes their world transforms stale even
    // when their own flags are clear.
    const bool changed = parentTransformChanged || m_isTransformChanged;
    if (changed)
        m_worldTransform = getNodeToParentTransform().concat(parentTransform);
    // Cleared before drawing, so a setter called from draw or from a child marks the node for the
    // next visit.
    m_isTransformChanged = false;

    sortAllChildren();
    size_t i = 0;
    // After the sort the children below 0 come first and are drawn under the node: with z -1, 0
    // and 2 the order is -1, the node itself, 0, 2. The second loop goes on from the same i.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, m_worldTransform, changed);
    draw(renderer, m_worldTransform, changed);
    for (; i < m_children.size(); ++i)
        m_children[i]->visit(renderer, m_worldTransform, changed);
}

} // namespace engine
