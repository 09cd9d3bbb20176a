/*
 * Turns game events into timed motion: a call sets starting values, hands the node an action and
 * returns, and the platform steps that action over later frames and fires the callbacks. The
 * functions keep no state of their own and meet through the nodes. Several targets come from the
 * saved scale, so repeated calls do not compound. hammerMoveInScene records the position
 * hammerMoveOutScene returns to, so it has to run first, and flagEnd ends the blinking that
 * flagFadeOutInTip begins.
 */
#include "game/minigames/tent/ZRP005GameEffect.h"

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/Common.h"
#include "game/core/VelliUtils.h"
#include "game/minigames/tent/ZRP005ResCf.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

namespace
{

constexpr float kDesignWidth = 1363.0f;

engine::CallFunc* call(const ZRP005GameEffect::Callback& callback)
{
    // Calling an empty std::function throws, so a lambda that does nothing takes its place and the
    // sequences need no test.
    return engine::CallFunc::create(callback ? callback : [] {});
}

VKBase* base(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

} // namespace

void ZRP005GameEffect::selectTentEffect(engine::Node* icon)
{
    VKBase* saved = base(icon);
    if (!saved)
        return;
    icon->stopAllActions();
    // Taken from the saved scale because a stopped bounce may have left the current one in
    // between: with 0.5 saved, quick taps peak at 0.55 and settle at 0.5.
    const float scale = saved->getSavedScale();
    icon->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, scale * 1.1f),
        engine::ScaleTo::create(0.1f, scale)));
}

void ZRP005GameEffect::correctShowIn(engine::Node* mark, float wait, const Callback& first, const Callback& then)
{
    VKBase* saved = base(mark);
    if (!saved)
        return;
    mark->setVisible(true);
    mark->setOpacity(0);
    mark->setScale(saved->getSavedScaleX() * 1.2f, saved->getSavedScaleY() * 1.2f);
    mark->runAction(engine::Sequence::create(call(first),
        engine::Spawn::create(engine::FadeIn::create(0.2f),
            engine::ScaleTo::create(0.2f, saved->getSavedScaleX(), saved->getSavedScaleY())),
        engine::DelayTime::create(wait), call(then)));
}

void ZRP005GameEffect::extentTentAmn(engine::Node* roll, engine::Node* tent, engine::Node* shadow, float wait,
                                     const Callback& first, const Callback& then)
{
    if (roll)
    {
        roll->setOpacity(255);
        roll->setVisible(true);
        roll->runAction(engine::FadeOut::create(0.5f));
    }
    if (shadow)
        shadow->runAction(engine::FadeTo::create(0.5f, 0));
    // Both callbacks hang on the tent's action, so without a tent neither runs, though roll and
    // shadow still fade. With a wait of 1, first comes at 1.2 s and then at 2.2 s.
    if (!tent)
        return;
    tent->setOpacity(0);
    tent->setVisible(true);
    tent->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), engine::FadeIn::create(0.5f),
        call(first), engine::DelayTime::create(wait), call(then)));
}

void ZRP005GameEffect::nailRotateToNineTy(engine::Node* peg)
{
    if (!peg)
        return;
    peg->setRotation(0.0f);
    peg->stopAllActions();
    peg->runAction(engine::RotateTo::create(0.2f, 90.0f));
}

void ZRP005GameEffect::nailRotateToZero(engine::Node* peg)
{
    if (!peg)
        return;
    // No starting angle is set, unlike in nailRotateToNineTy, so a peg caught halfway through its
    // turn goes back from there without a jump.
    peg->stopAllActions();
    peg->runAction(engine::RotateTo::create(0.2f, 0.0f));
}

void ZRP005GameEffect::nailScaleToSmall(engine::Node* peg, float& scale)
{
    // Written ahead of the check, so the caller gets 0.8 even when the peg is left alone.
    scale = 0.8f;
    VKBase* saved = base(peg);
    if (!saved)
        return;
    peg->setScale(saved->getSavedScale());
    peg->runAction(engine::ScaleTo::create(0.2f, saved->getSavedScale() * scale));
}

void ZRP005GameEffect::tentShadowScaleToSmall(engine::Node* pile, float y)
{
    if (!pile)
        return;
    pile->stopAllActions();
    pile->runAction(engine::ScaleTo::create(0.2f, 1.0f, y));
}

void ZRP005GameEffect::elementFadeInShowIn(engine::Node* node, float wait, const Callback& first,
                                           const Callback& then)
{
    VKBase* saved = base(node);
    if (!saved)
        return;
    node->stopAllActions();
    node->setVisible(true);
    node->setOpacity(255);
    node->setScale(0.0f);
    node->runAction(engine::Sequence::create(call(first),
        engine::ScaleTo::create(0.2f, saved->getSavedScaleX(), saved->getSavedScaleY()),
        engine::DelayTime::create(wait), call(then)));
}

void ZRP005GameEffect::hammerMoveInScene(engine::Node* hammer, bool mirrored, const engine::Vec2& start,
                                         const engine::Vec2& end, const Callback& then)
{
    VKBase* saved = base(hammer);
    if (!saved)
        return;
    const float scaleX = mirrored ? -1.0f : 1.0f;
    hammer->setScaleX(scaleX);
    // The copy swings in the hammer's place, so it must face the same way; without a node as user
    // object the cast gives null and this is skipped.
    if (auto* copy = dynamic_cast<engine::Node*>(hammer->getUserObject()))
        copy->setScaleX(scaleX);
    hammer->setPosition(start);
    // hammerMoveOutScene reads this later, so start doubles as the way back.
    saved->setSavedPosition(start);
    hammer->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
        engine::EaseBackOut::create(engine::MoveTo::create(0.5f, end)), call(then)));
}

void ZRP005GameEffect::hammerMoveOutScene(engine::Node* hammer, const Callback& then)
{
    VKBase* saved = base(hammer);
    if (!saved)
        return;
    // Ends the sway of hammerMoveLeftRightRepeateForever, which would otherwise keep shifting the
    // hammer during the move out.
    hammer->stopAllActions();
    hammer->runAction(engine::Sequence::create(
        engine::EaseSineInOut::create(engine::MoveTo::create(0.2f, saved->getSavedPosition())), call(then)));
}

void ZRP005GameEffect::hammerMoveLeftRightRepeateForever(engine::Node* hammer, bool right)
{
    if (!hammer)
        return;
    const float d = right ? 200.0f : -200.0f;
    // The two relative moves cancel out, so the hammer does not drift from its starting point. The
    // action has no end of its own and runs until stopped.
    hammer->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.0f, engine::Vec2(d, 0.0f)), engine::MoveBy::create(1.0f, engine::Vec2(-d, 0.0f)))));
}

void ZRP005GameEffect::hammerCloneBeatAmn(engine::Node* copy, bool mirrored, const Callback& end,
                                          const Callback& middle)
{
    if (!copy)
        return;
    copy->stopAllActions();
    // Both turns are relative, so the angle left by a swing cut short would tilt the next one.
    // Stopping the old swing also drops those of its callbacks that have not yet run.
    copy->setRotation(0.0f);
    const float a = mirrored ? -kStrikeDegrees : kStrikeDegrees;
    copy->runAction(engine::Sequence::create(
        engine::EaseBackIn::create(engine::RotateBy::create(kStrikeDownSeconds, a)), call(middle),
        engine::RotateBy::create(kStrikeBackSeconds, -a), call(end)));
}

void ZRP005GameEffect::hammerBeatNaiMoveInSolid(engine::Node* peg, bool first, const Callback& then,
                                                engine::Node* particleParent)
{
    if (!peg)
        return;
    // The moves are relative, so hits add up: a first hit and one more sink the peg 28 points.
    if (first)
        peg->runAction(engine::Sequence::create(engine::MoveBy::create(0.07f, engine::Vec2(0.0f, -18.0f)),
            call(then)));
    else
        peg->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, engine::Vec2(0.0f, -10.0f)),
            call(then)));
    if (!particleParent)
        return;
    // The action has only just been started, so the burst marks the peg's height before this hit.
    // A height of 100 at scale 0.8 raises the point by 40.
    engine::Vec2 point = VelliUtils::getPositionWorld(peg);
    point.y += peg->getContentSize().height * peg->getScaleY() * 0.5f;
    // Takes off the margin beside the centred design area: a window 1663 wide gives (1663 - 1363)
    // / 2 = 150.
    if (Common::isWideScreenDevice())
        point.x -= (engine::Director::getInstance()->getWinSize().width - kDesignWidth) * 0.5f;
    VelliUtils::playParticleInNode(particleParent, ZRP005ResCf::HitNail_Particle, point);
}

void ZRP005GameEffect::sceenFadeOut(engine::Node* layer, const Callback& then)
{
    if (!layer)
        return;
    layer->setOpacity(0);
    layer->setVisible(true);
    layer->runAction(engine::Sequence::create(engine::FadeIn::create(0.5f), call(then)));
}

void ZRP005GameEffect::sceenFadeInShowIn(engine::Node* layer, float wait1, float wait2, const Callback& first,
                                         const Callback& then)
{
    if (!layer)
        return;
    layer->stopAllActions();
    layer->setVisible(true);
    layer->setOpacity(255);
    // first runs while the layer is still opaque, then after it has faded: waits of 0.5 and 1 put
    // them at 0.5 s and 2 s.
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(wait1), call(first),
        engine::FadeOut::create(0.5f), engine::DelayTime::create(wait2), call(then)));
}

void ZRP005GameEffect::flayJumpPos(VKSprite* sprite, const engine::Vec2& pos, const Callback& then)
{
    if (!sprite)
        return;
    sprite->followNode(nullptr, engine::Vec2(), false, false);
    sprite->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::JumpTo::create(0.5f, pos, 100.0f, 1), engine::ScaleTo::create(0.5f, 0.8f)),
        call(then)));
}

void ZRP005GameEffect::flagScaleTo(engine::Node* item)
{
    VKBase* saved = base(item);
    if (!saved)
        return;
    item->stopAllActions();
    item->runAction(engine::ScaleTo::create(0.2f, saved->getSavedScaleX() * 1.1f, saved->getSavedScaleY() * 1.1f));
}

void ZRP005GameEffect::flagScaleToBack(engine::Node* item)
{
    VKBase* saved = base(item);
    if (!saved)
        return;
    item->stopAllActions();
    item->runAction(engine::ScaleTo::create(0.2f, saved->getSavedScaleX(), saved->getSavedScaleY()));
}

void ZRP005GameEffect::flagFadeOutInTip(engine::Node* hint, float wait, float interval)
{
    if (!hint)
        return;
    hint->setOpacity(0);
    hint->setVisible(true);
    hint->stopAllActions();
    std::vector<engine::FiniteTimeAction*> blink;
    // The odd count makes the run end on a fade-out, so the hint stays hidden during the pause.
    // With an interval of 3 one round takes 7 x 0.2 + 3 = 4.4 s.
    for (int i = 0; i < 7; ++i)
        blink.push_back(i % 2 == 0 ? static_cast<engine::FiniteTimeAction*>(engine::FadeOut::create(0.2f))
                                   : engine::FadeIn::create(0.2f));
    blink.push_back(engine::DelayTime::create(interval));
    engine::RepeatForever* forever = engine::RepeatForever::create(engine::Sequence::create(blink));
    // The pending blink is owned by the start sequence, so stopping the node's actions drops it too.
    forever->retain();
    // The retain keeps the action alive until the wait is over; this deleter gives back that one
    // reference when the last copy of the callback goes, whether it has run or not.
    auto release = std::shared_ptr<engine::RepeatForever>(forever, [](engine::RepeatForever* action) {
        action->release();
    });
    // An endless action cannot serve as a timed step of a sequence, so a callback starts it on the
    // hint once the wait is over.
    hint->runAction(engine::Sequence::create(engine::DelayTime::create(wait),
        engine::CallFunc::create([hint, release]() { hint->runAction(release.get()); })));
}

void ZRP005GameEffect::flagEnd(engine::Node* hint)
{
    if (!hint)
        return;
    hint->setVisible(true);
    // Covers both stages of flagFadeOutInTip, the pending start and the running blink, which would
    // otherwise bring the hint back.
    hint->stopAllActions();
    hint->runAction(engine::FadeOut::create(0.2f));
}
