// The node-state side of VKBase: saved state, enabled and grey states, timed actions, following, coordinates,
// copying and cloning.
//
// The fades walk the tree because the press effect and the layouts leave opacity cascading off on many nodes:
// a node that does not cascade fades itself and hands the fade to each child; a layer that does not cascade has
// no picture of its own, so it only passes the fade on (and shows or hides itself at the right moment).
#include "framework/nodes/VKBase.h"

#include "framework/services/VKUtils.h"

#include "framework/nodes/VKActionSetEnabled.h"
#include "framework/effects/VKSpriteShaderGray.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/LayerGradient.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/SpriteFrame.h"
#include "platform/scene/Node.h"

#include <vector>

namespace
{

// Identifies the follow timer on its node. followNode tests, starts and cancels the job by this
// one key, so a node carries a single follow job however often it is re-targeted.
const char* const kFollowKey = "VKBaseFollow";

// The node's position in world space (its plain position without a parent).
engine::Vec2 positionInWorld(const engine::Node* node)
{
    engine::Node* parent = node->getParent();
    // getPosition is expressed in the parent's space, so it is the parent that must convert it,
    // not the node itself.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// (delay, fade out, then hide when hide).
engine::Action* fadeOutSequence(float duration, float delay, bool hide)
{
    // Hide has to be the last step: a node hidden earlier would vanish before its fade could be
    // seen.
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(delay), engine::FadeOut::create(duration)};
    if (hide)
        steps.push_back(engine::Hide::create());
    return engine::Sequence::create(steps);
}

} // namespace

// --- Enabled and grey

void VKBase::setEnabled(bool enabled, bool recursive)
{
    // The flag is set before the node check, so it is kept even while there is no node to walk.
    m_enabled = enabled;
    if (!recursive || !nodeInstance())
        return;
    // The walk goes down through VKBase children and stops at plain ones, so a VKBase below a
    // plain node keeps its state.
    for (engine::Node* child : nodeInstance()->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->setEnabled(enabled, true);
    }
}

void VKBase::setGrayEnabled(bool gray, bool recursive)
{
    engine::Node* node = nodeInstance();
    if (!node)
        return;
    // The program is switched on this node when the flag really changes. The children are still
    // walked when it does not, so a child added after the first call picks up the grey state from
    // a repeated call.
    if (gray != m_grayEnabled)
    {
        m_grayEnabled = gray;
        applyGrayProgram(node, gray);
    }
    if (!recursive)
        return;
    // VKBase children recurse and keep their own flag. Plain children have no flag, so the program
    // is set on them directly and their own children are not visited.
    for (engine::Node* child : node->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->setGrayEnabled(gray, true);
        else
            applyGrayProgram(child, gray);
    }
}

// Nodes that are not sprites are passed over, though a VKBase still remembers its grey flag in
// that case. Turning grey off puts back the engine's standard sprite program, not whichever
// program was set before grey.
void VKBase::applyGrayProgram(engine::Node* target, bool gray)
{
    auto* sprite = dynamic_cast<engine::Sprite*>(target);
    if (!sprite)
        return;
    engine::GLProgram* program = gray ? VKSpriteShaderGray::getShader()
                                      : engine::GLProgramCache::getInstance()->getGLProgram(
                                            engine::GLProgram::kPositionTextureColorNoMV);
    // Null in the null-GL mode; the sprite then keeps what it has.
    sprite->setGLProgram(program);
}

// --- Saved state

void VKBase::saveCurrentPosition()
{
    m_savedPosition = nodeInstance()->getPosition();
}

// A duration of zero or less places the node at once; a positive one moves it there with an
// action. The save must come first, as nothing here tells whether a position was ever saved. The
// scale, rotation and opacity versions work the same way.
void VKBase::restoreSavedPosition(float duration)
{
    engine::Node* node = nodeInstance();
    if (duration > 0.0f)
        node->runAction(engine::MoveTo::create(duration, m_savedPosition));
    else
        node->setPosition(m_savedPosition);
}

void VKBase::restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
    const ActionCallback& callback)
{
    // The first enabled step sits before the delay, so enabledDuring covers the waiting time as
    // well as the move. With a delay of 1 and a duration of 2, enabledAfter and then the callback
    // come at 3 seconds. The saved position is read now, so a save made during the delay does not
    // change the destination.
    nodeInstance()->runAction(engine::Sequence::create(VKActionSetEnabled::create(enabledDuring, recursive),
        engine::DelayTime::create(delay), engine::MoveTo::create(duration, m_savedPosition),
        VKActionSetEnabled::create(enabledAfter, recursive), engine::CallFunc::create(callback)));
}

void VKBase::saveCurrentScale()
{
    m_savedScaleX = nodeInstance()->getScaleX();
    m_savedScaleY = nodeInstance()->getScaleY();
}

void VKBase::restoreSavedScale(float duration)
{
    engine::Node* node = nodeInstance();
    if (duration > 0.0f)
        node->runAction(engine::ScaleTo::create(duration, m_savedScaleX, m_savedScaleY));
    else
        node->setScale(m_savedScaleX, m_savedScaleY);
}

void VKBase::saveCurrentZOrder()
{
    m_savedZOrder = nodeInstance()->getLocalZOrder();
}

void VKBase::restoreSavedZOrder()
{
    nodeInstance()->setLocalZOrder(m_savedZOrder);
}

void VKBase::saveCurrentGlobalZOrder()
{
    // Kept as a whole number, so a global order of 2.5 comes back as 2.
    m_savedGlobalZOrder = static_cast<int>(nodeInstance()->getGlobalZOrder());
}

void VKBase::restoreSavedGlobalZOrder()
{
    nodeInstance()->setGlobalZOrder(static_cast<float>(m_savedGlobalZOrder));
}

void VKBase::saveCurrentRotation()
{
    // One angle stands for the whole rotation: it is read from the X skew, and setRotation later
    // applies it to both axes.
    m_savedRotation = nodeInstance()->getRotationSkewX();
}

void VKBase::restoreSavedRotation(float duration)
{
    engine::Node* node = nodeInstance();
    if (duration > 0.0f)
        node->runAction(engine::RotateTo::create(duration, m_savedRotation));
    else
        node->setRotation(m_savedRotation);
}

void VKBase::saveCurrentVisible()
{
    m_savedVisible = nodeInstance()->isVisible();
}

void VKBase::restoreSavedVisible()
{
    nodeInstance()->setVisible(m_savedVisible);
}

void VKBase::saveCurrentOpacity()
{
    // This value is also the target of runActionFadeInSavedOpacity, so it must be saved before the
    // node is dimmed.
    m_savedOpacity = nodeInstance()->getOpacity();
}

void VKBase::restoreSavedOpacity(float duration)
{
    engine::Node* node = nodeInstance();
    if (duration > 0.0f)
        node->runAction(engine::FadeTo::create(duration, m_savedOpacity));
    else
        node->setOpacity(m_savedOpacity);
}

// The current flag goes into a separate field, so callers can switch a whole tree off and later
// give each VKBase in it its own former state back.
void VKBase::saveCurrentEnabled(bool recursive)
{
    m_savedEnabled = m_enabled;
    if (!recursive)
        return;
    for (engine::Node* child : nodeInstance()->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->saveCurrentEnabled(true);
    }
}

void VKBase::restoreSavedEnabled(bool recursive)
{
    // Not recursive on purpose: passing true would write this node's flag over its children, while
    // the loop below lets them restore their own saved values.
    setEnabled(m_savedEnabled, false);
    if (!recursive)
        return;
    for (engine::Node* child : nodeInstance()->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->restoreSavedEnabled(true);
    }
}

void VKBase::setSavedEnabled(bool enabled, bool recursive)
{
    m_savedEnabled = enabled;
    if (!recursive)
        return;
    for (engine::Node* child : nodeInstance()->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->m_savedEnabled = enabled;
    }
}

void VKBase::saveCurrentProperties()
{
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Not recursive, so the children's saved flags from an earlier save stay as they are.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// --- Timed actions

void VKBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions)
{
    // Opacity drops to zero at once, before the delay starts, so the picture does not show at full
    // strength while the fade is waiting.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopActions);
}

void VKBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopActions)
{
    // The special value travels down the tree unresolved, so fadeNodeTo can read the opacity of
    // the very node it is fading.
    runActionFadeTo(duration, kFadeToCurrentOpacity, delay, show, depth, stopActions);
}

void VKBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopActions)
{
    // A VKBase fades to its own saved opacity. A plain child has nowhere to save one and fades to
    // 255.
    runActionFadeTo(duration, kFadeToSavedOpacity, delay, show, depth, stopActions);
}

// Fades one node and leaves its children to the caller. The opacity is an int because it may carry
// one of the two special values as well as a real level.
void VKBase::fadeNodeTo(engine::Node* node, float duration, int opacity, float delay, bool show, bool stopActions,
    unsigned char savedOpacity)
{
    if (stopActions)
        node->stopAllActions();
    unsigned char target = static_cast<unsigned char>(opacity);
    if (opacity == kFadeToCurrentOpacity || opacity == kFadeToSavedOpacity)
    {
        // The target must be read before the opacity is set to zero, or the fade would end at
        // nothing. At opacity 180 with a delay of 0.5 and a duration of 1, the node drops to 0 now
        // and is back at 180 after 1.5 seconds. A call made in the middle of another fade takes
        // the level reached so far as its target.
        target = opacity == kFadeToCurrentOpacity ? node->getOpacity() : savedOpacity;
        node->setOpacity(0);
    }
    // An empty delay takes the place of Show when nothing is to be revealed, so the sequence keeps
    // the same shape in both cases.
    engine::FiniteTimeAction* reveal = show ? static_cast<engine::FiniteTimeAction*>(engine::Show::create())
                                            : engine::DelayTime::create(0.0f);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), reveal,
        engine::FadeTo::create(duration, target)));
}

// The depth limits revealing, not fading. With show on and depth 1, this node and its children are
// shown, while grandchildren fade without being shown; with depth 0 just this node is shown.
void VKBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopActions)
{
    engine::Node* node = nodeInstance();
    const bool isLayer = getVKInstanceType() == kInstanceLayer;
    const bool cascades = node->isCascadeOpacityEnabled();
    // A layer without cascading gets no fade, so stopActions leaves its own running actions alone.
    // It is shown when the delay ends, just as its children begin to fade in.
    if (!isLayer || cascades)
        fadeNodeTo(node, duration, opacity, delay, show, stopActions, m_savedOpacity);
    else if (show && !node->isVisible())
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create()));
    // With cascading on, the engine already applies this node's opacity to its children. Fading
    // them as well would darken them twice.
    if (cascades)
        return;
    for (engine::Node* child : node->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
            base->runActionFadeTo(duration, opacity, delay, depth >= 1 ? show : false, depth - 1, stopActions);
        else
            fadeNodeTo(child, duration, opacity, delay, show && depth >= 1, stopActions, 255);
    }
}

void VKBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions)
{
    engine::Node* node = nodeInstance();
    const bool isLayer = getVKInstanceType() == kInstanceLayer;
    const bool cascades = node->isCascadeOpacityEnabled();
    if (!isLayer || cascades)
    {
        if (stopActions)
            node->stopAllActions();
        node->runAction(fadeOutSequence(duration, delay, hide));
    }
    else if (hide)
    {
        // A layer that hid earlier would take its children away in mid-fade. It therefore waits
        // for the full time: a delay of 0.5 and a duration of 1 hide it at 1.5 seconds.
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay + duration), engine::Hide::create()));
    }
    if (cascades)
        return;
    for (engine::Node* child : node->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
        {
            // Depth limits hiding as it limits showing in runActionFadeTo: past the limit, VKBase
            // children still fade but stay marked visible.
            base->runActionFadeOut(duration, delay, depth >= 1 ? hide : false, depth - 1, stopActions);
        }
        else if (child->isVisible())
        {
            if (stopActions)
                child->stopAllActions();
            child->runAction(fadeOutSequence(duration, delay, hide));
        }
    }
}

void VKBase::runActionMoveIn(float duration, const engine::Vec2& offset, float delay)
{
    engine::Node* node = nodeInstance();
    // The present position is taken as the resting place, so the node should be at rest when this
    // is called. With home at (100, 200) and an offset of (0, -300) it starts from (100, -100).
    const engine::Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    // Hidden until the delay is over, so the node is not seen waiting at its starting point.
    node->setVisible(false);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
        engine::MoveTo::create(duration, home)));
}

void VKBase::runActionMoveOut(float duration, const engine::Vec2& offset, float delay)
{
    engine::Node* node = nodeInstance();
    const engine::Vec2 home = node->getPosition();
    // The zero-length move after Hide puts the node back home unseen, so showing it again later
    // finds it in its usual place. Swapping the two steps would make it flash at home before it
    // disappears.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
        engine::MoveTo::create(duration, home + offset), engine::Hide::create(), engine::MoveTo::create(0.0f, home)));
}

void VKBase::runActionMoveTo(float duration, const engine::Vec2& target, float delay)
{
    engine::Node* node = nodeInstance();
    if (delay > 0.0f)
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::MoveTo::create(duration, target)));
    else
        node->runAction(engine::MoveTo::create(duration, target));
}

void VKBase::runActionDelayRemoveSelf(float delay)
{
    // Removal with clean-up also stops the node's other actions and timers, including a follow
    // job.
    nodeInstance()->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::RemoveSelf::create(true)));
}

// The action is returned so that the caller can stop it before the callback fires. It belongs to
// the engine and may be gone once it has finished, so a caller that keeps it longer must retain
// it.
engine::Action* VKBase::runActionDelay(float delay, const ActionCallback& callback)
{
    return nodeInstance()->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(callback)));
}

void VKBase::runActionRepeat(float interval, unsigned times, const ActionCallback& callback)
{
    // The wait comes before the callback in each round: an interval of 2 with 3 times calls back
    // at 2, 4 and 6 seconds, not at once.
    nodeInstance()->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback)), times));
}

void VKBase::runActionRepeatForever(float interval, const ActionCallback& callback)
{
    // Runs until the action is stopped or the node is cleaned up; the first call comes after one
    // full interval.
    nodeInstance()->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback))));
}

// --- Following

void VKBase::followNode(engine::Node* node, const engine::Vec2& offset, bool followScale, bool followRotation)
{
    engine::Node* self = nodeInstance();
    // A null node ends the following. The node stays where the last update left it.
    if (!node)
    {
        m_followingNode.reset();
        self->unschedule(kFollowKey);
        return;
    }
    // Target and options are replaced even when the timer is already running, since updateFollow
    // reads these fields afresh on each tick.
    m_followingNode = node;
    m_followOffset = offset;
    m_followScale = followScale;
    m_followRotation = followRotation;
    // The job is a node timer: it dies with the node's clean-up, so re-targeting checks it is still there.
    if (!self->isScheduled(kFollowKey))
        self->schedule([this](float) { updateFollow(); }, 0.0f, kFollowKey);
}

engine::Node* VKBase::getFollowingNode() const
{
    return m_followingNode.get();
}

void VKBase::updateFollow()
{
    engine::Node* followed = m_followingNode.get();
    engine::Node* node = nodeInstance();
    // While either node is off the running scene the update is skipped but the timer is left in
    // place, so following resumes when both are running again.
    if (!followed || !followed->isRunning() || !node->isRunning())
        return;
    engine::Node* parent = node->getParent();
    const engine::Vec2 world = positionInWorld(followed);
    // The offset is added after conversion, so it is measured in the parent's space and not in
    // world units. With the target at world (100, 50), an unscaled, unrotated parent at (40, 10)
    // and an offset of (0, 5), the node goes to (60, 45).
    const engine::Vec2 target = (parent ? parent->convertToNodeSpace(world) : world) + m_followOffset;
    // Values are compared before being set, here and below, so a node that is already in place
    // does not have its transform marked as changed on every tick.
    if (node->getPosition() != target)
        node->setPosition(target);
    if (m_followScale)
    {
        const engine::Vec2 scale = getScaleFromNode(followed);
        if (scale.x != node->getScaleX() || scale.y != node->getScaleY())
            node->setScale(scale.x, scale.y);
    }
    if (m_followRotation)
    {
        const engine::Vec2 rotation = getRotationFromNodeXY(followed);
        if (rotation.x != node->getRotationSkewX())
            node->setRotationSkewX(rotation.x);
        if (rotation.y != node->getRotationSkewY())
            node->setRotationSkewY(rotation.y);
    }
}

// --- User data

void VKBase::setUserRef(engine::Ref* object)
{
    // Retain comes before release so that setting the same object again is harmless: its count
    // goes from 1 to 2 and back to 1. In the other order it could be destroyed before being
    // retained.
    if (object)
        object->retain();
    if (m_userRef)
        m_userRef->release();
    m_userRef = object;
}

// --- Coordinates

engine::Vec2 VKBase::getPositionWorld() const
{
    return positionInWorld(nodeInstance());
}

void VKBase::setPositionWorld(const engine::Vec2& world)
{
    engine::Node* parent = nodeInstance()->getParent();
    // Without a parent there is no space to convert into, and the position is left alone.
    if (parent)
        nodeInstance()->setPosition(parent->convertToNodeSpace(world));
}

engine::Vec2 VKBase::getPositionInNode(engine::Node* other) const
{
    // Gives the position this node would need as a child of other to stay at the same spot on
    // screen.
    return other->convertToNodeSpace(getPositionWorld());
}

engine::Vec2 VKBase::getPositionFromNode(engine::Node* other) const
{
    // The opposite direction to getPositionInNode: the position this node needs under its own
    // parent to land on other.
    const engine::Vec2 world = positionInWorld(other);
    engine::Node* parent = nodeInstance()->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

void VKBase::setPositionFromNode(engine::Node* other)
{
    if (other->getParent())
        setPositionWorld(positionInWorld(other));
}

engine::Vec2 VKBase::getScaleInNode(engine::Node* other) const
{
    const engine::Vec2 mine = VKUtils::getNodeToWorldScale(nodeInstance());
    const engine::Vec2 theirs = VKUtils::getNodeToWorldScale(other);
    // Dividing the world scales gives the scale needed under other to look the same size: 2 here
    // and 0.5 there gives 4. The world scale of other must not be zero on either axis.
    return engine::Vec2(mine.x / theirs.x, mine.y / theirs.y);
}

engine::Vec2 VKBase::getScaleFromNode(engine::Node* other) const
{
    const engine::Vec2 theirs = VKUtils::getNodeToWorldScale(other);
    const engine::Vec2 parent = VKUtils::getNodeToWorldScale(nodeInstance()->getParent());
    // The scale this node needs under its parent to match other: a world scale of 3 under a parent
    // of 1.5 gives 2. updateFollow relies on this.
    return engine::Vec2(theirs.x / parent.x, theirs.y / parent.y);
}

float VKBase::getRotationInNode(engine::Node* other) const
{
    // World angles are subtracted, so 90 here and 30 on other gives 60. The result is not brought
    // back into a fixed range.
    return VKUtils::getNodeToWorldRotation(nodeInstance()) - VKUtils::getNodeToWorldRotation(other);
}

float VKBase::getRotationFromNode(engine::Node* other) const
{
    return VKUtils::getNodeToWorldRotation(other) - VKUtils::getNodeToWorldRotation(nodeInstance()->getParent());
}

engine::Vec2 VKBase::getRotationInNodeXY(engine::Node* other) const
{
    return VKUtils::getNodeToWorldRotationXY(nodeInstance()) - VKUtils::getNodeToWorldRotationXY(other);
}

engine::Vec2 VKBase::getRotationFromNodeXY(engine::Node* other) const
{
    return VKUtils::getNodeToWorldRotationXY(other) - VKUtils::getNodeToWorldRotationXY(nodeInstance()->getParent());
}

// --- Copying and cloning

void VKBase::copyProperties(VKBase* src, VKBase* dst, bool withTouch)
{
    // Nothing is copied unless both objects and both nodes exist, so dst is never left half filled
    // by this check.
    if (!src || !dst || !src->nodeInstance() || !dst->nodeInstance())
        return;
    if (withTouch)
    {
        dst->setOnTouchAble(src->m_onTouchAble);
        dst->setOnClick(src->m_onClick);
        dst->setOnDoubleClick(src->m_onDoubleClick);
        dst->setOnMoveEnded(src->m_onMoveEnded);
        dst->setOnTouchEnded(src->m_onTouchEnded);
        dst->setOnMoving(src->m_onMoving);
        dst->setOnWillMoveTo(src->m_onWillMoveTo);
    }
    // An empty string is not copied; dst then keeps any string it already has.
    if (!src->m_userString.empty())
        dst->m_userString = src->m_userString;

    engine::Node* from = src->nodeInstance();
    engine::Node* to = dst->nodeInstance();
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setName(from->getName());

    if (withTouch)
    {
        // These flags are written after the handler setters above, so the values from src stand
        // whatever the setters may have changed.
        dst->m_moveAble = src->m_moveAble;
        dst->m_horizontalMove = src->m_horizontalMove;
        dst->m_verticalMove = src->m_verticalMove;
        dst->m_clickAble = src->m_clickAble;
        dst->m_touchPriority = src->m_touchPriority;
        dst->m_touchSwallowsTouches = src->m_touchSwallowsTouches;
        dst->m_moveEffect = src->m_moveEffect;
        dst->m_clickEffect = src->m_clickEffect;
        dst->m_effectColor = src->m_effectColor;
        dst->m_effectOpacity = src->m_effectOpacity;
        dst->m_effectColorEnabled = src->m_effectColorEnabled;
        dst->m_effectOpacityEnabled = src->m_effectOpacityEnabled;
    }
    // A custom touch area is copied even when withTouch is off.
    if (src->m_hasCustomizeTouchRect)
        dst->setCustomizeTouchRect(src->m_customizeTouchRect, src->m_customizeTouchRectInNode);

    // Taking a whole-file pressed picture away reloads the normal file, so the copy needs it first.
    dst->m_normalFileName = src->m_normalFileName;
    dst->setSelectedSpriteSuffix(src->getSelectedSuffix(), src->m_selectedSuffixExtra.c_str(), false);
    dst->setIsSelected(src->isSelected());

    if (withTouch)
    {
        dst->m_zoomAble = src->m_zoomAble;
        dst->m_zoomMinScale = src->m_zoomMinScale;
        dst->m_zoomMaxScale = src->m_zoomMaxScale;
        dst->m_rotateAble = src->m_rotateAble;
        // Handed over after setIsSelected, so copying the selected state cannot reach the handler
        // of src through dst.
        dst->m_onSelected = src->m_onSelected;
    }
    // The flag is written directly rather than through setEnabled, so the children of dst are not
    // affected. The grey state and the saved values are not copied here.
    dst->m_enabled = src->m_enabled;
    dst->m_invisibleTouchAble = src->m_invisibleTouchAble;
    dst->m_relativeMove = src->m_relativeMove;
    dst->m_userTag = src->m_userTag;
}

// Builds a new node of the same kind with its picture or colours; placing it and adding it to a
// parent are left to cloneSubNodes. Kinds not handled here give null, which the caller takes as a
// sign to skip the child.
engine::Node* VKBase::clonePlainNode(engine::Node* child)
{
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
    {
        // Through the frame, so a sheet frame keeps its rectangle and rotation rather than showing the sheet.
        engine::Sprite* copy = sprite->getTexture() ? engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame())
                                                    : engine::Sprite::create();
        if (copy)
            copy->setBlendFunc(sprite->getBlendFunc());
        return copy;
    }
    // Tested before LayerColor because a gradient is also a LayerColor, and the later test would
    // turn it into a flat colour.
    if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child))
    {
        engine::LayerGradient* copy = engine::LayerGradient::create();
        if (!copy)
            return nullptr;
        copy->setContentSize(gradient->getContentSize());
        copy->setStartColor(gradient->getStartColor());
        copy->setEndColor(gradient->getEndColor());
        copy->setStartOpacity(gradient->getStartOpacity());
        copy->setEndOpacity(gradient->getEndOpacity());
        copy->setVector(gradient->getVector());
        return copy;
    }
    if (auto* layer = dynamic_cast<engine::LayerColor*>(child))
    {
        const engine::Color3B& color = layer->getColor();
        // The layer's opacity travels as the alpha of the colour, so it needs no separate call.
        return engine::LayerColor::create(engine::Color4B(color.r, color.g, color.b, layer->getOpacity()),
            layer->getContentSize().width, layer->getContentSize().height);
    }
    if (auto* scale9 = dynamic_cast<engine::Scale9Sprite*>(child))
    {
        engine::Scale9Sprite* copy = engine::Scale9Sprite::create();
        if (!copy)
            return nullptr;
        if (scale9->getTexture())
            copy->initWithTexture(scale9->getTexture(), scale9->getTextureRect(), scale9->getCapInsets());
        copy->setScale9Enabled(scale9->isScale9Enabled());
        // The size is set after the texture, so that the texture's own size does not replace it.
        copy->setContentSize(scale9->getContentSize());
        return copy;
    }
    return nullptr;
}

void VKBase::cloneSubNodes(engine::Node* srcNode, engine::Node* dstNode, bool withTouch, bool clonePlainChildren)
{
    if (!srcNode || !dstNode)
        return;
    for (engine::Node* child : srcNode->getChildren())
    {
        if (VKBase* base = convertToVKBase(child))
        {
            // The copy is asked for through clone, which brings its own subtree under the same two
            // options. Z-order and tag belong to the link with the parent, so they are passed to
            // addChild here.
            if (VKBase* copy = base->clone(withTouch, clonePlainChildren))
                dstNode->addChild(copy->nodeInstance(), child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!clonePlainChildren)
            continue;
        // A plain child is copied without its own children, since the walk does not go below it.
        engine::Node* copy = clonePlainNode(child);
        if (!copy)
            continue;
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScale());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        dstNode->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

VKBase* VKBase::cloneToNode(engine::Node* node, int z, bool withTouch, bool clonePlainChildren)
{
    if (!node)
        return nullptr;
    VKBase* copy = clone(withTouch, clonePlainChildren);
    if (!copy)
        return nullptr;
    engine::Node* copyNode = copy->nodeInstance();
    // Position, rotation and scale are worked out from this node relative to the new parent, so
    // the copy appears where the source stands on screen even if the two parents differ.
    copyNode->setPosition(getPositionInNode(node));
    copyNode->setRotation(getRotationInNode(node));
    const engine::Vec2 scale = getScaleInNode(node);
    copyNode->setScale(scale.x, scale.y);
    // The special z value means keeping the source's own order; any other value is used as given.
    // From here the new parent holds the copy, and the returned pointer is for the caller's use
    // without ownership.
    node->addChild(copyNode, z == kCloneOwnZOrder ? nodeInstance()->getLocalZOrder() : z);
    return copy;
}
