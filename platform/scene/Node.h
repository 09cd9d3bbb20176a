#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

class Action;
class EventListener;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A node of the scene graph: transform, colour, children ordered by (local z, order of arrival), life-cycle
// hooks, and the node's own actions, timers and listeners. Main thread only.
// Ownership: a parent retains its children; the user object is retained; actions run by the node are kept
// by the action manager. A node's actions, timers and listeners go when it does.
class Node : public Ref
{
public:
    static constexpr int kInvalidTag = -1;

    // Autoreleased; null when init fails.
    static Node* create();
    virtual bool init();

    // --- Placement. Points in the parent's space; rotation in degrees, positive clockwise.
    // The point setter is the one to override; setPositionX/Y set the field alone and never call it.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    // Normalised: (0,0) bottom left, (1,1) top right of the content.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    // When set, the position places the bottom-left corner whatever the anchor (layers and scenes).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    // Negative scales mirror. getScale answers the x scale.
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Sets both rotation skews.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotationX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return m_rotationX; }
    float getRotationSkewY() const { return m_rotationY; }
    // Extra transform applied after the node's own (used for 3D-looking turns); identity when unset.
    void setAdditionalTransform(const AffineTransform* transform);

    // --- Visibility, colour and opacity. Displayed values include the parent's when cascading is on.
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_isVisible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    // Off by default.
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_isCascadeOpacityEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_isCascadeColorEnabled; }
    virtual void setOpacityModifyRGB(bool modify) { m_isOpacityModifyRGB = modify; }
    virtual bool isOpacityModifyRGB() const { return m_isOpacityModifyRGB; }
    // Recompute the displayed values from the parent's displayed ones, then the children's when cascading.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    // Called whenever the displayed colour or opacity changes; drawing kinds refresh their vertices here.
    virtual void updateColor() {}

    // --- Order, tags and user data.
    // Changing the z gives the node a new arrival order (last changed draws last among equals);
    // setting the same z changes nothing.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    // Nodes with a non-zero global z are drawn sorted by it, apart from the tree order.
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return m_globalZOrder; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Not owned; may hold a small integer instead of a pointer.
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // Retained; the previous one is released.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }
    // Arrival order among siblings; larger means added or reordered later.
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    // --- Children. A child already having a parent is refused (assert, then a log line).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Without cleanup the node keeps its actions and timers (paused off stage) for when it is added again.
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    // Direct children only; the first match in child order; null when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Sorted by (local z, arrival) whenever the tree is visited or sortAllChildren runs.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    // The scene this node is under, or null.
    Scene* getScene() const;
    // A node drawn right after this one and before its children of z 0 and above without being one of its
    // children (a framework node's overlay); null for plain nodes. Touch order follows drawing, so the
    // dispatcher asks for it.
    virtual Node* getOverlayNode() const { return nullptr; }

    // --- Transforms.
    virtual AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The touch's world location in this node's space, plain and relative to the anchor.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle through the node-to-parent transform, as an axis-aligned box in parent space.
    virtual Rect getBoundingBox() const;
    // True when the node's own transform changed since the previous visit.
    bool isTransformDirty() const { return m_isTransformChanged; }

    // --- Life cycle. Overrides call the base. Order: onEnter (then children), onEnterTransitionDidFinish
    // (then children), onExitTransitionDidStart (children), onExit (then children), cleanup (then children).
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and timer of the node and its children.
    virtual void cleanup();
    bool isRunning() const { return m_isRunning; }
    bool hasEnterTransitionFinished() const { return m_hasEnterTransitionFinished; }

    // --- Actions. The action starts on this node at once; its first step comes at the next action tick.
    // Answers the action (borrowed).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first action with the tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // Null when none; borrowed.
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // --- Timers. Keys are per node; scheduling an existing key replaces that timer. Callbacks may
    // unschedule themselves and remove the node.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Called every tick after scheduleUpdate, with the frame's dt in seconds.
    virtual void update(float dt) {}
    // interval 0 = every tick; repeat n = n+1 runs; kRepeatForever for ever.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delaySeconds, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses and resumes this node's actions, timers and touch/key listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // --- Drawing. visit sorts the children, computes the transform and draws negative-z children, the node,
    // then the rest. renderer is null in the null-GL mode, where nothing is drawn but transforms update.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged);
    virtual void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) {}

private:
    friend class ActionManager;
    friend class EventDispatcher;
    friend class Scheduler;

    // Asks for the lines a walk over the children will touch a few children past index (wrapping past the
    // front reads as past the end, so a backward walk needs no check).
    static void prefetchChild(const std::vector<Node*>& children, size_t index, int step, bool withListeners);

    // Declared first, next to the object's header, with the tree fields below: entering, leaving and
    // destroying a tree walks every node touching little else, so these share as few cache lines as can be.
    // The first of the node's scene-graph listeners; the rest hang off it in registration order.
    EventListener* m_firstListener = nullptr;
    // Set by the scheduler holding the timers this node scheduled itself, cleared when that entry goes.
    Scheduler* m_scheduler = nullptr;
    void* m_schedulerEntry = nullptr;
    // Set only by the action manager holding this node's actions, cleared when its entry goes; a second
    // manager with actions on the node finds them by address instead.
    const void* m_actionOwner = nullptr;
    void* m_actionEntry = nullptr;

protected:
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    bool m_isRunning = false;
    bool m_hasEnterTransitionFinished = false;

    Node();
    ~Node() override;

    // Called after a child is attached (before its onEnter) and before it is detached.
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void markTransformDirty();
    void setOrderOfArrival(uint64_t order) { m_orderOfArrival = order; }

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Vec2 m_anchorPointInPoints;
    Size m_contentSize;
    bool m_ignoreAnchorPointForPosition = false;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    bool m_hasAdditionalTransform = false;
    AffineTransform m_additionalTransform;

    bool m_isVisible = true;
    uint8_t m_realOpacity = 255;
    uint8_t m_displayedOpacity = 255;
    Color3B m_realColor;
    Color3B m_displayedColor;
    bool m_isCascadeOpacityEnabled = false;
    bool m_isCascadeColorEnabled = false;
    bool m_isOpacityModifyRGB = false;

    int m_localZOrder = 0;
    float m_globalZOrder = 0.0f;
    uint64_t m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    std::string m_name;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;

    bool m_isReorderChildDirty = false;
    mutable bool m_isTransformChanged = true;
    // Node-to-world as of the last visit.
    AffineTransform m_worldTransform;

};

} // namespace engine
