/*
 * Builds hint animations out of engine actions. The hands and the plain arrow share one scheme: a
 * sequence describes a single pass, and runPass adds the repetition and the starting delay before
 * running it on the node. The tip arrow leaves its animation to TipArrowSprite, and the finger
 * combines a looping skeleton animation with its own opacity loop. Since a repeated pass does not
 * finish by itself, the end methods stop the running animation before any fade.
 */
#include "game/core/ZrTip.h"

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/DelayedActionStart.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr float kFadeSeconds = 0.2f;
constexpr float kSlideSeconds = 1.0f;
// Shared by the hand that comes and goes and by the wiggling arrow.
constexpr unsigned kRounds = 3;
constexpr float kWiggle = 10.0f;
constexpr float kWiggleSeconds = 0.5f;
constexpr float kFingerHoldSeconds = 2.0f;

// The pass as it is, forever when repeat, started after delay when delayed.
void runPass(engine::Node* node, engine::Sequence* pass, bool repeat, bool delayed, float delay)
{
    engine::Action* action = pass;
    if (repeat)
        action = engine::RepeatForever::create(pass);
    // The delay is wrapped around the repetition, so it is spent once, before the first pass. The
    // pause between passes is the wait inside the pass.
    if (delayed)
        action = DelayedActionStart::create(node, delay, action);
    node->runAction(action);
}

// Place at from, appear, move, disappear, wait, then the extra steps.
engine::Sequence* handPass(const engine::Vec2& from, engine::FiniteTimeAction* move, float wait,
                           engine::FiniteTimeAction* after)
{
    using namespace engine;
    // The fade of 0 seconds clears the opacity before Show, so the node does not flash at from
    // before it fades in. With a move of 1 s and a wait of 1 s, a pass lasts 0.2 + 1 + 0.2 + 1 =
    // 2.4 s.
    return Sequence::create(Place::create(from), FadeOut::create(0.0f), Show::create(), FadeIn::create(kFadeSeconds),
        move, FadeOut::create(kFadeSeconds), Hide::create(), DelayTime::create(wait), after);
}

} // namespace

void ZrTip::handInstruction(VKLayerJson*, engine::Node* hand, const engine::Vec2& from, const engine::Vec2& to,
                            bool repeat, float wait, float delay)
{
    if (!hand)
        return;
    hand->stopAllActions();
    runPass(hand, handPass(from, engine::MoveTo::create(kSlideSeconds, to), wait, nullptr), repeat, delay != 0.0f,
        delay);
}

void ZrTip::handComeGo(VKLayerJson*, engine::Node* hand, const engine::Vec2& from, const engine::Vec2& to,
                       bool repeat, float wait, float)
{
    if (!hand)
        return;
    hand->stopAllActions();
    // Three rounds of 2 s take 6 s and leave the hand back at from.
    engine::FiniteTimeAction* comeGo = engine::Repeat::create(
        engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, to), engine::MoveTo::create(kSlideSeconds, from)),
        kRounds);
    // wait serves both as the pause at the end of a pass and as the starting delay. With 1, the
    // first pass starts after 1 s and a pass lasts 0.2 + 6 + 0.2 + 1 = 7.4 s.
    runPass(hand, handPass(from, comeGo, wait, nullptr), repeat, wait != 0.0f, wait);
}

void ZrTip::handInstructionRandPos(VKLayerJson*, engine::Node* hand, const engine::Vec2& from,
                                   const engine::Vec2& to, bool repeat, float first, float second,
                                   const ActionDone& done)
{
    if (!hand)
        return;
    hand->stopAllActions();
    // Calling an empty std::function throws, so without done no call step is made.
    engine::FiniteTimeAction* after = done ? engine::CallFunc::create(done) : nullptr;
    runPass(hand, handPass(from, engine::MoveTo::create(kSlideSeconds, to), second, after), repeat,
        second != 0.0f, first);
}

void ZrTip::handEnd(VKSprite* hand)
{
    if (!hand)
        return;
    // A repeating pass left running would show the hand again on its next round.
    hand->stopAllActions();
    hand->setVisible(false);
    hand->runAction(engine::FadeTo::create(kFadeSeconds, 0));
}

void ZrTip::arrowSpriteBegin(VKLayerJson*, VKBase* arrow, int direction, bool repeat, float wait, float delay)
{
    if (!arrow || !arrow->nodeInstance())
        return;
    engine::Node* node = arrow->nodeInstance();
    node->stopAllActions();
    // The wiggle is relative, so an arrow stopped halfway stands off its place. Without this
    // reset, restarts would add up to a drift.
    node->setPosition(arrow->getSavedPosition());
    node->setVisible(true);
    const engine::Vec2 offset = direction == 1 ? engine::Vec2(kWiggle, 0.0f) : engine::Vec2(0.0f, kWiggle);
    using namespace engine;
    // Three rounds of 0.5 s out and 0.5 s back take 3 s. With a wait of 1 s the pass lasts 0.2 + 3
    // + 0.2 + 1 = 4.4 s.
    Sequence* pass = Sequence::create(FadeOut::create(0.0f), Show::create(), FadeIn::create(kFadeSeconds),
        Repeat::create(Sequence::create(MoveBy::create(kWiggleSeconds, offset), MoveBy::create(kWiggleSeconds, -offset)),
            kRounds),
        FadeOut::create(kFadeSeconds), Hide::create(), DelayTime::create(wait));
    // The wait decides whether to delay, the delay by how much; every caller passes a delay of 0.
    runPass(node, pass, repeat, wait != 0.0f, delay);
}

void ZrTip::arrowSpriteEnd(VKSprite* arrow)
{
    if (!arrow)
        return;
    // The arrow may stop away from its rest position and stays there, visible with opacity 0;
    // arrowSpriteBegin puts it back.
    arrow->stopAllActions();
    arrow->runAction(engine::FadeTo::create(kFadeSeconds, 0));
}

void ZrTip::arrowBegin(VKLayerJson*, TipArrowSprite* arrow, QJAniTypeArrow kind, const engine::Vec2& point,
                       bool repeat, float delay, float interval, const TipArrowSprite::EndCallback& done)
{
    if (!arrow)
        return;
    arrow->setPosition(point);
    arrow->setSavedPosition(point);
    arrow->stopTipAni();
    arrow->playTipAni(kind, repeat, std::max(delay, 0.0f), std::max(interval, 0.0f), done);
}

void ZrTip::arrowEnd(TipArrowSprite* arrow)
{
    // There is no fade here, unlike the other ends: the arrow's own stop is all that happens.
    if (arrow)
        arrow->stopTipAni();
}

void ZrTip::fingerAmnTouchClick(VKLayerJson*, VKSkeletonAnimation* finger, const engine::Vec2& point, float delay)
{
    if (!finger)
        return;
    finger->setVisible(true);
    // Keeps the finger unseen through the first delay, while its skeleton animation is already
    // looping.
    finger->setOpacity(0);
    finger->setPosition(point);
    finger->stopAllActions();
    finger->playAnimation("aniClick", true, 0);
    using namespace engine;
    // Here the delay is inside the repetition and is spent again on each round. With a delay of 1
    // s, a round lasts 1 + 0.2 + 2 + 0.2 + 2 = 5.4 s, and the finger is gone for 3 s between two
    // showings.
    finger->runAction(RepeatForever::create(Sequence::create(DelayTime::create(delay), FadeIn::create(kFadeSeconds),
        DelayTime::create(kFingerHoldSeconds), FadeOut::create(kFadeSeconds), DelayTime::create(kFingerHoldSeconds))));
}

void ZrTip::fingerAmnTouchEnd(VKSkeletonAnimation* finger)
{
    if (!finger)
        return;
    // The opacity loop has to go first, or its next fade-in would bring the finger back.
    finger->stopAllActions();
    finger->runAction(engine::FadeOut::create(kFadeSeconds));
}
