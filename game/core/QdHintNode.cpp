/*
 * Measures how long the player has been idle and shows hand hints when that time reaches a
 * threshold. The per-frame update adds up the time, resets it and calls the stored tip function,
 * which can start a hint: the hand picture sliding between points or along a path, or the finger
 * skeleton tapping. Hints run as actions on the two hand children; the path and tap hints also set
 * the threshold for the next tip. The hand picture exists only after initHand(), and without it
 * its hints do nothing. Dropping sprites is a separate service that uses the node's scheduler for
 * its end callback.
 */
#include "game/core/QdHintNode.h"

#include "framework/nodes/VKActionDelayTimeRandom.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/DelayedActionStart.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr float kHandFadeSeconds = 0.2f;
constexpr float kHandSlideSeconds = 1.0f;
constexpr float kHandRestSeconds = 3.0f;
constexpr float kClickFadeSeconds = 0.3f;
constexpr float kClickHoldSeconds = 2.0f;
const engine::Vec2 kClickHandOffset(40.0f, -40.0f);
constexpr float kDropSeconds = 0.3f;
constexpr float kBounceSeconds = 0.1f;
const engine::Vec2 kBounce(0.0f, 20.0f);
constexpr float kDropWaitMin = 0.1f;
constexpr float kDropWaitMax = 0.4f;
constexpr float kDropEndMargin = 0.01f;

void hintLog(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "QdHintNode::%s: %s", function, text.c_str());
}

} // namespace

QdHintNode* QdHintNode::create()
{
    auto* node = new QdHintNode();
    return engine::autoreleaseIfInitialised(node, node->init());
}

// The click hand is not checked here, so a missing skeleton does not fail the node; the tap
// methods test the pointer instead.
bool QdHintNode::init()
{
    if (!engine::Node::init())
        return false;
    initClickHand();
    scheduleUpdate();
    return true;
}

// The time grows while tips are on, but the threshold is tested either way, which is how
// startTips() works with tips off.
void QdHintNode::update(float dt)
{
    if (m_isTips)
        m_idleSeconds += dt;
    if (m_idleSeconds < m_idleThresholdSeconds)
        return;
    // The reset comes before the tip because the tip may set a threshold of its own: a path hint's
    // 6.4 s would otherwise be put back to 3 s at once.
    resetUnHandleTime();
    // A copy: the tip may replace itself or remove this node.
    const TipFunction tip = m_tipFunction;
    if (tip)
        tip();
}

// Switching off freezes the idle time, and switching on again carries on from there; disabled()
// also clears it.
void QdHintNode::setIsTips(bool isTips)
{
    m_isTips = isTips;
}

// Clearing the time also cancels a startTips() still waiting for the next update. A hint already
// on screen is not stopped here.
void QdHintNode::disabled()
{
    m_isTips = false;
    resetUnHandleTime();
}

// The tip function is not called from here but from a later update, so it finds the new step and
// key in place.
void QdHintNode::enabled(const std::string& step, bool now, const std::string& key)
{
    setTipStep(step);
    m_isTips = true;
    setTipKey(key);
    if (now)
        startTips();
    else
        resetUnHandleTime();
}

void QdHintNode::resetUnHandleTime()
{
    m_idleSeconds = 0.0f;
    m_idleThresholdSeconds = kIdleThresholdSeconds;
}

void QdHintNode::startTips()
{
    // Above any threshold a hint sets, so the next update calls the tip.
    m_idleSeconds = 1000.0f;
}

void QdHintNode::setGamTip(const TipFunction& tip)
{
    m_tipFunction = tip;
}

bool QdHintNode::equal(const std::string& text) const
{
    return m_tipStep == text;
}

// The old hand leaves first, so a failed load ends with no hand rather than the former one. With
// the anchor at the top left, a hint's points say where that corner of the picture goes.
void QdHintNode::initHand(const std::string& file)
{
    if (VKSprite* old = m_hand.get())
        old->removeFromParentAndCleanup(true);
    m_hand.reset();
    VKSprite* hand = VKSprite::create(file.c_str(), true);
    if (!hand)
    {
        hintLog("initHand", "no hand picture " + file);
        return;
    }
    hand->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    hand->setPosition(engine::Vec2::ZERO);
    hand->setVisible(false);
    addChild(hand, kHandZOrder);
    m_hand = hand;
}

void QdHintNode::initClickHand()
{
    if (VKSkeletonAnimation* old = m_clickHand.get())
        old->removeFromParentAndCleanup(true);
    m_clickHand.reset();
    VKSkeletonAnimation* clickHand = VKSkeletonAnimation::createWithFile(kClickHandFile);
    if (!clickHand)
    {
        hintLog("initClickHand", std::string("no click hand ") + kClickHandFile);
        return;
    }
    clickHand->setVisible(false);
    addChild(clickHand, kHandZOrder);
    m_clickHand = clickHand;
}

// Goes by the tags alone, so untagged actions such as a path hint or a single slide without delay
// answer false. The click hand is not looked at.
bool QdHintNode::isPlayingAction() const
{
    const VKSprite* hand = m_hand.get();
    return hand && (hand->getActionByTag(kTagRepeatingHint) || hand->getActionByTag(kTagDelayedHint));
}

// One pass lasts 0.2 + 1 + 0.2 + 3 = 4.4 s. The rest belongs to the pass, so it separates the
// rounds when the hint repeats. The idle threshold is not changed.
void QdHintNode::playHandleTipsAni(const engine::Vec2& from, const engine::Vec2& to, bool repeat, float delay)
{
    stopHandleTips();
    VKSprite* hand = m_hand.get();
    if (!hand)
        return;
    using namespace engine;
    // The hand is moved and made transparent before Show, so it does not flash at its old place or
    // at full opacity.
    Sequence* pass = Sequence::create(Place::create(from), FadeOut::create(0.0f), Show::create(),
        FadeIn::create(kHandFadeSeconds), MoveTo::create(kHandSlideSeconds, to), FadeOut::create(kHandFadeSeconds),
        Hide::create(), DelayTime::create(kHandRestSeconds));
    Action* action = pass;
    if (repeat)
    {
        action = RepeatForever::create(pass);
        action->setTag(kTagRepeatingHint);
    }
    // The delay is wrapped around the finished action, repeat included, so it is waited once and
    // not before each round.
    if (delay != 0.0f)
    {
        action = DelayedActionStart::create(hand, delay, action);
        action->setTag(kTagDelayedHint);
    }
    hand->runAction(action);
}

void QdHintNode::playHandleTipsAniEx(const engine::Vec2& from, const engine::Vec2& to)
{
    stopHandleTips();
    VKSprite* hand = m_hand.get();
    if (!hand)
        return;
    using namespace engine;
    WeakPtr<VKSprite> weakHand(hand);
    // The to-and-fro has no end and so cannot be a step of a finite sequence; the last step starts
    // it as an action of its own. The weak pointer keeps the closure from holding the hand.
    Sequence* appear = Sequence::create(Place::create(from), FadeOut::create(0.0f), Show::create(),
        FadeIn::create(kHandFadeSeconds), CallFunc::create([weakHand, from, to] {
            if (VKSprite* moving = weakHand.get())
                moving->runAction(RepeatForever::create(Sequence::create(MoveTo::create(kHandSlideSeconds, to),
                    MoveTo::create(kHandSlideSeconds, from))));
        }));
    appear->setTag(kTagRepeatingHint);
    hand->runAction(appear);
}

void QdHintNode::playHandleBezierAni(const std::string& file, int, float secondsPerCurve, bool closed)
{
    VKSprite* hand = m_hand.get();
    if (!hand)
        return;
    // Read before the running hint is stopped, so that a file without a usable curve can return
    // and leave that hint going. The test for an empty first curve also covers front() and begin()
    // + 1 below.
    const auto curves = VKUtils::readBezierActionPlist(file, secondsPerCurve, closed);
    if (curves.empty() || curves.front().empty())
    {
        hintLog("playHandleBezierAni", "no curve in " + file);
        return;
    }
    stopHandleTips();
    using namespace engine;
    // The curve's first action places the hand at the start; it goes before the fade-in, so the hand appears
    // where the path begins rather than where the last hint left it.
    const std::vector<FiniteTimeAction*>& curve = curves.front();
    std::vector<FiniteTimeAction*> steps{curve.front(), FadeOut::create(0.0f), Show::create(),
        FadeIn::create(kHandFadeSeconds)};
    steps.insert(steps.end(), curve.begin() + 1, curve.end());
    steps.push_back(FadeOut::create(kHandFadeSeconds));
    Sequence* path = Sequence::create(steps);
    hand->runAction(path);
    // Holds the next tip back until the path is over. Segments totalling 3 s give 0.2 + 3 + 0.2 =
    // 3.4 s, and with the rest a threshold of 6.4 s.
    m_idleThresholdSeconds = path->getDuration() + kHandRestSeconds;
}

// Leaves the idle time and the threshold alone: after a path hint the longer threshold lasts until
// resetUnHandleTime() or a tap hint sets it again.
void QdHintNode::stopHandleTips()
{
    VKSprite* hand = m_hand.get();
    if (!hand)
        return;
    hand->setPosition(engine::Vec2::ZERO);
    hand->setVisible(false);
    hand->stopAllActions();
}

void QdHintNode::playClickHandTipsAni(const engine::Vec2& point, const std::string& animation)
{
    VKSkeletonAnimation* clickHand = m_clickHand.get();
    if (!clickHand)
        return;
    // Has to come before the fade-in and the loop are added; otherwise an earlier loop would go on
    // changing the opacity beside the new one.
    clickHand->stopAllActions();
    clickHand->setPosition(point + kClickHandOffset);
    clickHand->setVisible(true);
    clickHand->runActionFadeIn(kClickFadeSeconds, 0.0f, true, 0, false);
    clickHand->playAnimation(animation, true, 0);
    m_idleThresholdSeconds = kIdleThresholdSeconds;

    using namespace engine;
    WeakPtr<VKSkeletonAnimation> weakHand(clickHand);
    // A round takes 2 + 0.3 + 2 + 0.3 = 4.6 s. The animation is started afresh after each fade-in,
    // so a visible phase begins with its first frame.
    clickHand->runAction(RepeatForever::create(Sequence::create(DelayTime::create(kClickHoldSeconds),
        FadeOut::create(kClickFadeSeconds), DelayTime::create(kClickHoldSeconds), FadeIn::create(kClickFadeSeconds),
        CallFunc::create([weakHand, animation] {
            if (VKSkeletonAnimation* tapping = weakHand.get())
                tapping->playAnimation(animation, true, 0);
        }))));
}

void QdHintNode::stopClickHandTipsAni()
{
    VKSkeletonAnimation* clickHand = m_clickHand.get();
    if (!clickHand)
        return;
    clickHand->stopAllAnimation();
    clickHand->stopAllActions();
    clickHand->setVisible(false);
}

// Nodes are checked one at a time while the drops start, which is why a bad entry leaves earlier
// sprites falling. An empty list is allowed: longest stays 0 and the end comes after 0.01 s.
float QdHintNode::dropGoods(const std::vector<engine::Node*>& nodes, const Callback& atStart,
    const Callback& perLanding, const Callback& atEnd, float delay)
{
    using namespace engine;
    float longest = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto* sprite = dynamic_cast<VKSprite*>(nodes[i]);
        if (!sprite)
        {
            hintLog("dropGoods", "node " + std::to_string(i) + " is not a framework sprite");
            return -1.0f;
        }
        // The random wait is drawn here and frozen into a plain delay (a clone of the random one), so that the
        // duration read below is the one the sequence will really take: the random action draws anew when
        // the sequence reaches it.
        FiniteTimeAction* randomWait = VKActionDelayTimeRandom::create(kDropWaitMin, kDropWaitMax)->clone();
        const Vec2 place = sprite->getSavedPosition();
        // MoveTo starts from where the sprite is at that moment, so the caller places it
        // beforehand. A delay of 0.5 s and a drawn wait of 0.4 s give 0.5 + 0.4 + 0.3 + 0.1 + 0.1
        // = 1.4 s.
        std::vector<FiniteTimeAction*> steps{Show::create(), DelayTime::create(delay), randomWait,
            MoveTo::create(kDropSeconds, place)};
        if (perLanding)
            steps.push_back(CallFunc::create(perLanding));
        steps.push_back(MoveTo::create(kBounceSeconds, place + kBounce));
        steps.push_back(MoveTo::create(kBounceSeconds, place));
        Sequence* drop = Sequence::create(steps);
        sprite->runAction(drop);
        sprite->restoreSavedRotation(0.0f);
        longest = std::max(longest, drop->getDuration());
    }
    const float endSeconds = longest + kDropEndMargin;
    // The callback is captured by value, because the reference passed in may be gone by the time
    // the end comes.
    scheduleOnce([atEnd](float) {
        if (atEnd)
            atEnd();
    }, endSeconds, "dropGoodsEnd" + std::to_string(m_dropCounter++));
    // Comes last: after it only a local value is read, nothing of the node.
    if (atStart)
        atStart();
    return endSeconds;
}
