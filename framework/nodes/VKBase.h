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
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Touch;
} // namespace engine

class VKTouchEvent;

// The behaviour every framework node carries beside its engine node class: touches (click, double click, drag,
// two-finger zoom and rotation), the press effect, a saved copy of the node's state, enabled and grey states,
// timed actions, following another node and user data. A node kind derives from an engine node class and from
// VKBase, supplies the pure operations and calls doOnEnter / doOnExit first in its onEnter / onExit.
// The VKBase lives and dies with its node (reference counting of the engine node). Main thread only.
//
// Spaces: "parent" is the carrying node's parent space, "world" the engine's world points (y up).
// Times in milliseconds come from the wall clock; rotations are degrees, positive clockwise.
class VKBase
{
public:
    using TouchAbleCallback = std::function<bool(engine::Node*, VKTouchEvent*)>;
    using TouchCallback = std::function<void(engine::Node*, VKTouchEvent*)>;
    using SelectedCallback = std::function<void(engine::Node*, bool selected)>;
    using ActionCallback = std::function<void()>;

    // Kinds answered by getVKInstanceType and nodeVKInstanceType.
    static constexpr int kInstanceNone = 0;
    static constexpr int kInstanceSprite = 1;
    static constexpr int kInstanceLayer = 2;
    static constexpr int kInstanceSkeleton = 3;
    static constexpr int kInstanceSprite3D = 4;
    // cloneToNode's z that means "the source's own local z".
    static constexpr int kCloneOwnZOrder = -99999;

    // Id of the touch that last claimed a framework node; -1 = none. Shared by every node.
    static int globalMovingTouchId;

    // The VKBase of a framework node; null for null and for plain engine nodes.
    static VKBase* convertToVKBase(engine::Node* node);
    // The kind of a framework node; kInstanceNone for null and plain nodes.
    static int nodeVKInstanceType(engine::Node* node);
    // Copies src's state onto dst. Always: user text (when not empty), the nodes' scale, X/Y rotation, anchor,
    // position, visibility and name, the custom touch area, the normal file, the selected suffix and selection
    // (applying the press effect and running dst's selected callback), enabled, invisibleTouchAble,
    // relativeMove and the user tag. withTouch adds the touch-able, click, double-click, move-ended,
    // touch-ended, moving and will-move-to callbacks (through their setters), the drag axes, click and drag
    // switches, priority, swallowing, the press-effect values, the zoom and rotation switches and bounds and
    // the selected callback. Never copied: double-click speed, move rectangle, hollow area, touchOneNodeOnce,
    // anchorAtFingers, disabled picture, touch-cancelled callback, user reference, grey, saved state and the
    // animation tag.
    static void copyProperties(VKBase* src, VKBase* dst, bool withTouch);

    // The carrying engine node.
    engine::Node* nodeInstance() const;

    // --- Events. Each runs its callback when one is set; the node passed is nodeInstance(). The record is
    // borrowed for the call. A callback may remove and release its own node: the node is kept alive until the
    // touch handler that called it returns.
    // Answers true when no callback is set.
    virtual bool doEventTouchAble(engine::Node* node, VKTouchEvent* event);
    virtual void doEventClick(engine::Node* node, VKTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, VKTouchEvent* event);
    // Answers true when no callback is set; false keeps the node where it is for this drag step.
    virtual bool doEventWillMoveTo(engine::Node* node, VKTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, VKTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, VKTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, VKTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, VKTouchEvent* event);

    // --- Stage. doOnEnter adds the listeners the switches ask for (with automatic registration);
    // doOnExit resets the touch and removes them (with automatic registration).
    virtual void doOnEnter();
    virtual void doOnExit();
    // Removes the listeners, stops following, releases the user reference.
    virtual ~VKBase();

    // --- Plain settings (defaults: 250 ms, true, true, true, true, no bound, 0.5, 2.0, true, 200, true,
    // grey (166, 166, 166), true).
    virtual long long getDoubleClickSpeed() const { return m_doubleClickSpeed; }
    virtual void setDoubleClickSpeed(long long milliseconds) { m_doubleClickSpeed = milliseconds; }
    virtual bool getClickEffect() const { return m_clickEffect; }
    virtual void setClickEffect(bool effect) { m_clickEffect = effect; }
    virtual bool getHorizontalMove() const { return m_horizontalMove; }
    virtual void setHorizontalMove(bool move) { m_horizontalMove = move; }
    virtual bool getVerticalMove() const { return m_verticalMove; }
    virtual void setVerticalMove(bool move) { m_verticalMove = move; }
    virtual bool getMoveEffect() const { return m_moveEffect; }
    virtual void setMoveEffect(bool effect) { m_moveEffect = effect; }
    // Parent space; drag targets are clamped into it unless both its width and height are 0.
    virtual const engine::Rect& getMoveAbleRect() const { return m_moveAbleRect; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { m_moveAbleRect = rect; }
    // Bounds of the absolute scale that zooming reaches; the sign (mirroring) is kept.
    virtual float getZoomMinScale() const { return m_zoomMinScale; }
    virtual void setZoomMinScale(float scale) { m_zoomMinScale = scale; }
    virtual float getZoomMaxScale() const { return m_zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { m_zoomMaxScale = scale; }
    virtual bool getEffectOpacityEnabled() const { return m_effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool enabled) { m_effectOpacityEnabled = enabled; }
    virtual unsigned char getEffectOpacity() const { return m_effectOpacity; }
    virtual void setEffectOpacity(unsigned char opacity) { m_effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return m_effectColorEnabled; }
    virtual void setEffectColorEnabled(bool enabled) { m_effectColorEnabled = enabled; }
    virtual const engine::Color3B& getEffectColor() const { return m_effectColor; }
    virtual void setEffectColor(const engine::Color3B& color) { m_effectColor = color; }
    // On: a touch is refused while another touch holds a framework node.
    virtual bool getTouchOneNodeOnce() const { return m_touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool once) { m_touchOneNodeOnce = once; }

    // --- Listeners.
    // With automatic registration: addTouchEventListener(clickable or draggable, zoomable or rotatable).
    virtual void autoAddTouchEventListener();
    // Adds the missing listeners asked for (never doubles one). The one-finger listener comes with a listener
    // for "_qjGetFreeStartedVKBase", which ends a touch in progress when a full-screen ad starts. Fixed
    // priority touchPriority when it is not 0, else ordered by the node's place in the scene graph.
    virtual void addTouchEventListener(bool oneByOne, bool allAtOnce);
    virtual void removeTouchEventListener();
    // The custom touch area (minus the hollow one) when set, else getContentRectInNode(); edges included.
    virtual bool containsTouchLocation(engine::Touch* touch);

    // --- Touch handlers, called by the listeners (event may be null when called from code).
    // Answers true to claim the touch.
    virtual bool touchBegan(engine::Touch* touch, engine::EventTouch* event);
    virtual void touchMoved(engine::Touch* touch, engine::EventTouch* event);
    virtual void touchEnded(engine::Touch* touch, engine::EventTouch* event);
    // Logs "touchCancelled: touch cancelled", runs the cancelled event, then the whole of touchEnded.
    virtual void touchCancelled(engine::Touch* touch, engine::EventTouch* event);
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);

    // Kept for the layout timelines.
    virtual int getAnimationActionTag() const { return m_animationActionTag; }
    virtual void setAnimationActionTag(int tag) { m_animationActionTag = tag; }

    // --- Supplied by the node kind.
    // Loads (or reloads) the node's pictures; the flag is passed on to lazy loading.
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    // Size of the content as shown, after scaling.
    virtual engine::Size getContentScaleSize() = 0;
    virtual engine::Rect getContentRectInWorld() = 0;
    // Node space; the default touch area.
    virtual engine::Rect getContentRectInNode() = 0;

    // Sets the value on the node and, unless the node cascades it, on every child (framework children
    // through these same calls, so on down).
    virtual void setOpacityAndChildren(unsigned char opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);

    // --- Timed actions. Each runs engine actions on the node now (their first step at the next action tick);
    // none sets a tag, none stops other actions unless stopActions says so. Seconds.
    // Opacity 0, then fade to 255.
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions);
    // Fades from 0 to the node's current opacity.
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopActions);
    // Fades from 0 to the saved opacity.
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopActions);
    // Fades out, then hides when hide; framework children follow with depth - 1 levels hidden.
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions);
    // opacity 0-255, kFadeToCurrentOpacity or kFadeToSavedOpacity. After delay the node is shown when show;
    // depth counts how many levels of framework children are shown too. Layers that do not cascade opacity
    // pass the fade to their children instead.
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopActions);
    // Starts at the current position + offset, hidden; after delay it is shown and moves back.
    virtual void runActionMoveIn(float duration, const engine::Vec2& offset, float delay);
    // After delay moves by offset, hides, and is put back at once.
    virtual void runActionMoveOut(float duration, const engine::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const engine::Vec2& target, float delay);
    // Removes the node from its parent, with clean-up, after delay.
    virtual void runActionDelayRemoveSelf(float delay);
    // Answers the running action (kept by the node while it runs), so the caller can tag or stop it.
    virtual engine::Action* runActionDelay(float delay, const ActionCallback& callback);
    // (interval, callback) times times.
    virtual void runActionRepeat(float interval, unsigned times, const ActionCallback& callback);
    virtual void runActionRepeatForever(float interval, const ActionCallback& callback);

    // A copy of the node (common steps: copyProperties, then cloneSubNodes). Autoreleased; answers its VKBase.
    virtual VKBase* clone(bool withTouch, bool clonePlainChildren) = 0;

    // Stores the flag; with recursive every framework child follows, on down through framework children
    // (plain children and what lies below them are skipped).
    virtual void setEnabled(bool enabled, bool recursive);
    virtual bool isEnabled() const { return m_enabled; }
    // Grey or standard drawing program; with recursive passed down even when this node did not change.
    virtual void setGrayEnabled(bool gray, bool recursive);
    virtual bool isGrayEnabled() const { return m_grayEnabled; }

    // Pressed or disabled picture by file-name suffix; a suffix starting with "|" means the whole file extra.
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // The kind of this framework node (kInstanceNone in VKBase itself).
    virtual int getVKInstanceType() const { return kInstanceNone; }

    // --- Touch switches. Switching clicking, dragging, zooming or rotating on while the node runs adds the
    // listeners at once; zoom and rotation also switch clicking on (a two-finger node needs the first finger).
    void setClickAble(bool clickAble);
    bool isClickAble() const { return m_clickAble; }
    void setMoveAble(bool moveAble);
    bool isMoveAble() const { return m_moveAble; }
    // anchorAtFingers: when the second finger lands the anchor moves to the fingers' midpoint (last call wins).
    void setZoomAble(bool zoomAble, bool anchorAtFingers);
    bool isZoomAble() const { return m_zoomAble; }
    void setRotateAble(bool rotateAble, bool anchorAtFingers);
    bool isRotateAble() const { return m_rotateAble; }
    // true (default): a drag step adds the finger's change to the current position; false: start position plus
    // the finger's offset from the start.
    void setRelativeMove(bool relative) { m_relativeMove = relative; }
    bool isRelativeMove() const { return m_relativeMove; }
    // Accept touches although the node or an ancestor is invisible.
    void setInvisibleTouchAble(bool touchAble) { m_invisibleTouchAble = touchAble; }
    bool isInvisibleTouchAble() const { return m_invisibleTouchAble; }
    // Changes the one-finger listener's swallowing at once.
    void setTouchSwallowsTouches(bool swallows);
    bool isTouchSwallowsTouches() const { return m_touchSwallowsTouches; }
    // 0 = ordered by the scene graph. Ignored while the priority is 0 and a listener exists (set it before the
    // node enters the stage); otherwise every existing listener gets it as its fixed priority.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // With recursive, framework children too, on down through framework children.
    void setAutoRegisterTouchEventListener(bool autoRegister, bool recursive);
    bool isAutoRegisterTouchEventListener() const { return m_autoRegisterTouchEventListener; }
    // inNode: the rectangle is in the node's own space, else in world space.
    void setCustomizeTouchRect(const engine::Rect& rect, bool inNode);
    const engine::Rect& getCustomizeTouchRect() const { return m_customizeTouchRect; }
    bool isCustomizeTouchRectInNode() const { return m_customizeTouchRectInNode; }
    bool hasCustomizeTouchRect() const { return m_hasCustomizeTouchRect; }
    void cancelCustomizeTouchRect();
    // A hole cut out of the custom touch area (same space); ignored without a custom touch area.
    void setCustomizeHollowTouchRect(const engine::Rect& rect);
    const engine::Rect& getCustomizeHollowTouchRect() const { return m_customizeHollowTouchRect; }
    void cancelCustomizeHollowTouchRect();

    // --- Callbacks, copied in. Click and double click switch clicking to whether either is set; will-move-to,
    // moving and move-ended switch dragging to whether any of them is set. The others only store.
    void setOnTouchAble(const TouchAbleCallback& callback);
    void setOnClick(const TouchCallback& callback);
    bool hasOnClick() const { return static_cast<bool>(m_onClick); }
    void setOnDoubleClick(const TouchCallback& callback);
    void setOnWillMoveTo(const TouchAbleCallback& callback);
    void setOnMoving(const TouchCallback& callback);
    void setOnMoveEnded(const TouchCallback& callback);
    void setOnSelected(const SelectedCallback& callback);
    void setOnTouchEnded(const TouchCallback& callback);
    void setOnTouchCancelled(const TouchCallback& callback);

    // --- Touch from code.
    // Ends the current touch now: its moves and real end are ignored, and its end events (press effect off,
    // click or move end, touch ended) come on the next frame, at the copy's location. The job pauses with the
    // node and goes with its clean-up.
    void endThisTouch(engine::Touch* touch);
    // Drops the current touch without any event; the press effect goes back to the selected state.
    void cancelThisTouch(engine::Touch* touch);
    // Frees the touch state (and the shared claim when this node holds it).
    void resetVariable();
    bool isClick() const { return m_isClick; }
    void setIsClick(bool isClick) { m_isClick = isClick; }
    bool isTouching() const { return m_touching; }
    // The caller owns the record and deletes it.
    VKTouchEvent* newTouchEvent(engine::Touch* touch);

    // --- Selection and press effect.
    // Stores, applies setEffect(selected), then runs the selected event.
    void setIsSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setEffect(bool pressed);
    void noClickMoveEffect();
    // Note the pressed opacity 180, not the constructor's 200.
    void defaultClickMoveEffect();
    // suffix null = none (the node keeps its own copy); extra is only taken when not null.
    void setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async);
    // The whole file shown while pressed.
    void setSelectedFileName(const char* file);
    // Null when none.
    const char* getSelectedSuffix() const;
    const std::string& getSelectedSuffixExtra() const { return m_selectedSuffixExtra; }
    bool isSelectedSuffixAsync() const { return m_selectedSuffixAsync; }
    void setDisabledSpriteSuffix(const char* suffix, const char* extra);
    void setDisabledFileName(const char* file);
    // Null when none.
    const char* getDisabledSuffix() const;
    const std::string& getDisabledSuffixExtra() const { return m_disabledSuffixExtra; }
    void setNormalFileName(const std::string& file) { m_normalFileName = file; }
    const std::string& getNormalFileName() const { return m_normalFileName; }

    // --- Saved state. Restores with a duration > 0 run an action of that length; otherwise they set at once.
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    // Sequence: enabledDuring, delay, move back in duration, enabledAfter, callback (may be empty).
    void restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
        const ActionCallback& callback);
    const engine::Vec2& getSavedPosition() const { return m_savedPosition; }
    void setSavedPosition(const engine::Vec2& position) { m_savedPosition = position; }
    void saveCurrentScale();
    void restoreSavedScale(float duration);
    float getSavedScale() const { return m_savedScaleX; }
    float getSavedScaleX() const { return m_savedScaleX; }
    float getSavedScaleY() const { return m_savedScaleY; }
    void setSavedScaleX(float scale) { m_savedScaleX = scale; }
    void setSavedScaleY(float scale) { m_savedScaleY = scale; }
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    int getSavedZOrder() const { return m_savedZOrder; }
    void setSavedZOrder(int z) { m_savedZOrder = z; }
    // The engine's global z, truncated to an integer.
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    int getSavedGlobalZOrder() const { return m_savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { m_savedGlobalZOrder = z; }
    // The X rotation.
    void saveCurrentRotation();
    void restoreSavedRotation(float duration);
    float getSavedRotation() const { return m_savedRotation; }
    void setSavedRotation(float degrees) { m_savedRotation = degrees; }
    void saveCurrentVisible();
    void restoreSavedVisible();
    bool getSavedVisible() const { return m_savedVisible; }
    void setSavedVisible(bool visible) { m_savedVisible = visible; }
    // The node's own opacity only.
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration);
    unsigned char getSavedOpacity() const { return m_savedOpacity; }
    void setSavedOpacity(unsigned char opacity) { m_savedOpacity = opacity; }
    // recursive: framework children too, on down.
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    // recursive: the direct framework children only.
    void setSavedEnabled(bool enabled, bool recursive);
    bool getSavedEnabled() const { return m_savedEnabled; }
    // Position, rotation, scale, z, global z, visibility, enabled (this node only) and opacity.
    void saveCurrentProperties();

    // --- Following: every frame while both nodes run, this node sits at the followed node's position (in this
    // node's parent space) plus offset, optionally with its world scale and X/Y rotation. Null stops. The
    // followed node is watched through a weak handle.
    void followNode(engine::Node* node, const engine::Vec2& offset, bool followScale, bool followRotation);
    engine::Node* getFollowingNode() const;

    // --- User data.
    void setUserTag(float tag) { m_userTag = tag; }
    float getUserTag() const { return m_userTag; }
    void setUserString(const std::string& text) { m_userString = text; }
    const std::string& getUserString() const { return m_userString; }
    // Retained while kept.
    void setUserRef(engine::Ref* object);
    engine::Ref* getUserRef() const { return m_userRef; }

    // --- Coordinates. World scale and rotation multiply and add up over the ancestors.
    engine::Vec2 getPositionWorld() const;
    // Nothing without a parent.
    void setPositionWorld(const engine::Vec2& world);
    engine::Vec2 getPositionInNode(engine::Node* other) const;
    // other's position in this node's parent space; both need parents (else other's plain position).
    engine::Vec2 getPositionFromNode(engine::Node* other) const;
    // Nothing when other has no parent.
    void setPositionFromNode(engine::Node* other);
    engine::Vec2 getScaleInNode(engine::Node* other) const;
    // The scale this node needs to look as big as other.
    engine::Vec2 getScaleFromNode(engine::Node* other) const;
    float getRotationInNode(engine::Node* other) const;
    float getRotationFromNode(engine::Node* other) const;
    engine::Vec2 getRotationInNodeXY(engine::Node* other) const;
    engine::Vec2 getRotationFromNodeXY(engine::Node* other) const;

    // --- Cloning.
    // Clones every child of srcNode into dstNode with its z and tag: framework children through their clone,
    // plain ones (when clonePlainChildren) through clonePlainNode.
    void cloneSubNodes(engine::Node* srcNode, engine::Node* dstNode, bool withTouch, bool clonePlainChildren);
    // A clone added to node at z (kCloneOwnZOrder = this node's z), placed, turned and scaled to look the same
    // inside node. Answers the copy's VKBase (kept by node), or null when the node kind gave no clone.
    VKBase* cloneToNode(engine::Node* node, int z, bool withTouch, bool clonePlainChildren);

    // Opacity values of runActionFadeTo that stand for the node's current and saved opacity.
    static constexpr int kFadeToCurrentOpacity = -1;
    static constexpr int kFadeToSavedOpacity = -2;

protected:
    VKBase();
    VKBase(const VKBase&) = delete;
    VKBase& operator=(const VKBase&) = delete;

    // Gives target (this node, or a plain child in the grey recursion) the grey or the standard drawing
    // program when it is an engine sprite; other nodes are left as they are. Drawing node kinds may replace it.
    virtual void applyGrayProgram(engine::Node* target, bool gray);
    // A copy of a plain child for cloneSubNodes (autoreleased), or null to skip it: an engine sprite (same
    // frame, same blend), a gradient or colour layer, or a scale-9 sprite (texture, rectangle, cap insets,
    // size, scale-9 switch); other nodes are skipped. Position, scale, rotation, visibility and anchor are
    // copied by the caller.
    virtual engine::Node* clonePlainNode(engine::Node* child);

    // Read whenever the node leaves the stage or goes: together at the start of this part, so that tearing
    // down a large tree reads one line of them from memory, not several.
    bool m_autoRegisterTouchEventListener = true;
    bool m_touching = false;
    bool m_secondFingerJoined = false;
    bool m_twoFingerMode = false;
    int m_currentTouchId = -1;
    double m_lastFingerDistance = 0.0;
    double m_lastFingerAngle = 0.0;
    engine::Ref* m_userRef = nullptr;

private:
    // Retained while held; the dispatcher keeps its own reference while they are registered.
    engine::EventListenerTouchOneByOne* m_oneByOneListener = nullptr;
    engine::EventListenerTouchAllAtOnce* m_allAtOnceListener = nullptr;
    engine::EventListenerCustom* m_adStartedListener = nullptr;

protected:
    // Touch configuration.
    bool m_clickAble = false;
    bool m_moveAble = false;
    bool m_zoomAble = false;
    bool m_rotateAble = false;
    bool m_anchorAtFingers = false;
    bool m_horizontalMove = true;
    bool m_verticalMove = true;
    bool m_relativeMove = true;
    engine::Rect m_moveAbleRect;
    float m_zoomMinScale = 0.5f;
    float m_zoomMaxScale = 2.0f;
    long long m_doubleClickSpeed = 250;
    bool m_touchOneNodeOnce = true;
    bool m_invisibleTouchAble = false;
    bool m_enabled = true;
    bool m_touchSwallowsTouches = true;
    int m_touchPriority = 0;
    engine::Rect m_customizeTouchRect;
    bool m_customizeTouchRectInNode = false;
    bool m_hasCustomizeTouchRect = false;
    engine::Rect m_customizeHollowTouchRect;
    bool m_hasCustomizeHollowTouchRect = false;
    bool m_clickEffect = true;
    bool m_moveEffect = true;
    bool m_effectOpacityEnabled = true;
    unsigned char m_effectOpacity = 200;
    bool m_effectColorEnabled = true;
    engine::Color3B m_effectColor;
    std::string m_selectedSuffix;
    bool m_hasSelectedSuffix = false;
    std::string m_selectedSuffixExtra;
    bool m_selectedSuffixAsync = false;
    std::string m_disabledSuffix;
    bool m_hasDisabledSuffix = false;
    std::string m_disabledSuffixExtra;
    std::string m_normalFileName;
    int m_animationActionTag = 0;

    // Touch state.
    bool m_touchEndedByCode = false;
    bool m_isClick = false;
    bool m_selected = false;
    int m_firstTouchId = -1;
    int m_secondTouchId = -1;
    engine::Vec2 m_startPosition;
    engine::Vec2 m_startPointInParent;
    engine::Vec2 m_lastPointInParent;
    engine::Vec2 m_startLocation;
    engine::Vec2 m_lastLocation;
    engine::Vec2 m_turnLocation;
    float m_maxOffsetX = 0.0f;
    float m_maxOffsetY = 0.0f;
    bool m_movingRight = false;
    bool m_movingUp = false;
    bool m_firstMove = true;
    int64_t m_startTime = 0;
    int64_t m_lastClickTime = 0;

    // Node state.
    bool m_grayEnabled = false;
    engine::Vec2 m_savedPosition;
    float m_savedScaleX = 1.0f;
    float m_savedScaleY = 1.0f;
    int m_savedZOrder = 0;
    int m_savedGlobalZOrder = 0;
    float m_savedRotation = 0.0f;
    bool m_savedEnabled = true;
    bool m_savedVisible = true;
    unsigned char m_savedOpacity = 255;
    float m_userTag = -1.0f;
    std::string m_userString;

private:
    bool hasPressEffect() const;
    bool isNodeRunning() const;
    engine::Vec2 pointInParent(const engine::Touch* touch) const;
    void fillTouchEvent(engine::Touch* touch, VKTouchEvent& record);
    void dragStep(engine::Node* node, engine::Touch* touch, const engine::Vec2& location, const engine::Vec2& point);
    void zoomStep(engine::Node* node, double distance);
    void rotateStep(engine::Node* node, double dx, double dy);
    void handleAdStarted();
    void updateFollow();
    void fadeNodeTo(engine::Node* node, float duration, int opacity, float delay, bool show, bool stopActions,
        unsigned char savedOpacity);

    TouchAbleCallback m_onTouchAble;
    TouchCallback m_onClick;
    TouchCallback m_onDoubleClick;
    TouchAbleCallback m_onWillMoveTo;
    TouchCallback m_onMoving;
    TouchCallback m_onMoveEnded;
    SelectedCallback m_onSelected;
    TouchCallback m_onTouchEnded;
    TouchCallback m_onTouchCancelled;

    engine::WeakPtr<engine::Node> m_followingNode;
    engine::Vec2 m_followOffset;
    bool m_followScale = false;
    bool m_followRotation = false;
    bool m_isFollowing = false;

    mutable engine::Node* m_node = nullptr;
};
