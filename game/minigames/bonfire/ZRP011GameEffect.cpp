/*
 * Builds the bonfire game's motions out of engine actions and runs them on the nodes passed in; no
 * state is kept between calls. A recipe with a callback ends in a sequence whose last step is that
 * callback, so it fires after the motion. For a null node these recipes return at once and the
 * callback is not called, so game progress must not wait on it in that case. Sizes come from the
 * scale saved in the node, not the current one, which keeps repeated or interrupted effects from
 * drifting.
 */
#include "game/minigames/bonfire/ZRP011GameEffect.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/scene/Node.h"

namespace
{

// Wraps the function as an action so it can close a sequence. The lambda holds its own copy,
// because the action runs long after the caller's reference may have ended. An empty function is
// allowed and does nothing.
engine::CallFunc* callback(const ZRP011GameEffect::Done& done)
{
    return engine::CallFunc::create([done]() {
        if (done)
            done();
    });
}

} // namespace

void ZRP011GameEffect::ObjectScaleToValue(engine::Node* node, float y, const Done& done)
{
    if (!node)
        return;
    // Stops every action on the node, not just an earlier scaling, so two calls cannot pull the
    // height in different directions. The x scale goes to 1 whatever it was.
    node->stopAllActions();
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.0f, y), callback(done)));
}

void ZRP011GameEffect::ItemScaleTo(VKSprite* sprite, bool stop, const Done& done)
{
    if (!sprite)
        return;
    if (stop)
        sprite->stopAllActions();
    // Grows to 1.1 times the saved scale: with 0.8 saved, the goal is 0.88 however often this is
    // called, whereas using the current scale would compound.
    sprite->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, sprite->getSavedScaleX() * 1.1f, sprite->getSavedScaleY() * 1.1f),
        callback(done)));
}

void ZRP011GameEffect::ItemScaleToBack(VKSprite* sprite, bool stop)
{
    if (!sprite)
        return;
    if (stop)
        sprite->stopAllActions();
    // Aims at the saved scale, so it also undoes an enlargement that was cut off halfway.
    sprite->runAction(engine::ScaleTo::create(0.2f, sprite->getSavedScaleX(), sprite->getSavedScaleY()));
}

void ZRP011GameEffect::moveToDestinationPoint(VKSprite* sprite, engine::Node* goal, const engine::Vec2& point,
                                              int step, const Done& done)
{
    if (!sprite)
        return;
    sprite->stopAllActions();
    VKBase* goalBase = VKBase::convertToVKBase(goal);
    // The sprite takes on the goal's saved size; without a goal, or with one that is not a VKBase,
    // it ends at scale 1.
    const float scaleX = goalBase ? goalBase->getSavedScaleX() : 1.0f;
    const float scaleY = goalBase ? goalBase->getSavedScaleY() : 1.0f;
    std::vector<engine::FiniteTimeAction*> together = {engine::MoveTo::create(0.5f, point),
                                                       engine::ScaleTo::create(0.5f, scaleX, scaleY)};
    // Step 1, the stones, keeps the sprite's own rotation; in the other steps it turns to match
    // the goal during the same 0.5 s.
    if (step != 1 && goal)
        together.push_back(engine::RotateTo::create(0.5f, goal->getRotation()));
    sprite->runAction(engine::Sequence::create(engine::Spawn::create(together), callback(done)));
}

void ZRP011GameEffect::matchRotateToVertiacal(VKSprite* sprite, bool stop)
{
    if (!sprite)
        return;
    if (stop)
        sprite->stopAllActions();
    // An absolute angle, a quarter turn counterclockwise, so a second call does not turn the match
    // further.
    sprite->runAction(engine::RotateTo::create(0.2f, -90.0f));
}

void ZRP011GameEffect::matchRotatoToBack(VKSprite* sprite, bool stop)
{
    if (!sprite)
        return;
    if (stop)
        sprite->stopAllActions();
    sprite->runAction(engine::RotateTo::create(0.2f, 0.0f));
}

void ZRP011GameEffect::fireShowIn(engine::Node* node)
{
    if (!node)
        return;
    VKBase* base = VKBase::convertToVKBase(node);
    const float scale = base ? base->getSavedScale() : 1.0f;
    // Scale and opacity are zeroed before the node is made visible, otherwise it could show at
    // full size before the actions start.
    node->setScale(0.0f);
    node->setOpacity(0);
    node->setVisible(true);
    node->runAction(engine::Spawn::create(engine::FadeIn::create(0.2f),
                                          engine::EaseSineInOut::create(engine::ScaleTo::create(0.2f, scale))));
}

void ZRP011GameEffect::fireShowOut(engine::Node* node)
{
    // Only the scale shrinks; the node stays visible with its opacity unchanged, and fireShowIn
    // sets all three again.
    if (node)
        node->runAction(engine::ScaleTo::create(0.2f, 0.0f));
}

void ZRP011GameEffect::throwFire(engine::Node* node, const engine::Vec2& target, const Done& done)
{
    if (!node)
        return;
    const float turn = 20.0f + static_cast<float>(VKUtils::randomInt(70));
    // For a target at y 200 the node rises to 300, drops to 140 and fades there. The parts take
    // 0.3 + 0.3 + 0.2 = 0.8 s, which equals kThrowSeconds; change them together.
    node->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.3f, engine::Vec2(target.x, target.y + 100.0f)),
        engine::Spawn::create(engine::RotateBy::create(0.3f, turn),
                              engine::MoveTo::create(0.3f, engine::Vec2(target.x, target.y - 60.0f)),
                              engine::ScaleTo::create(0.3f, 0.6f)),
        engine::FadeOut::create(0.2f), callback(done)));
}

void ZRP011GameEffect::npcMoveInScene(engine::Node* node, const engine::Vec2& point, float before, float duration,
                                      float after, const Done& done)
{
    if (!node)
        return;
    // The callback comes after before + duration + after seconds, so the last delay holds it back
    // once the node has arrived.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(before),
                                             engine::EaseInOut::create(engine::MoveTo::create(duration, point), 1.0f),
                                             engine::DelayTime::create(after), callback(done)));
}

void ZRP011GameEffect::hintShow(engine::Node* node, float delay, float pause, bool)
{
    if (!node)
        return;
    node->setOpacity(0);
    node->setVisible(true);
    node->stopAllActions();
    // An endless action has no end for a sequence to pass, so the blinking is started from a
    // callback once the delay is over.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([node, pause]() {
        engine::ActionInterval* pass = nullptr;
        if (pause == 0.0f)
        {
            pass = engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f));
        }
        else
        {
            engine::ActionInterval* blink =
                engine::Sequence::create(engine::FadeIn::create(0.3f), engine::FadeOut::create(0.3f));
            // One pass with a pause of 2 takes 0.4 + 5 × 0.6 + 2 = 5.4 s.
            pass = engine::Sequence::create(engine::FadeIn::create(0.2f), engine::FadeOut::create(0.2f),
                                            engine::Repeat::create(blink, 5), engine::DelayTime::create(pause));
        }
        node->runAction(engine::RepeatForever::create(pass));
    })));
}

void ZRP011GameEffect::hintHide(engine::Node* node)
{
    if (!node)
        return;
    node->setVisible(true);
    // Ends the endless blinking and also a hintShow still in its delay, which would otherwise
    // bring the hint back. The node stays visible at opacity 0.
    node->stopAllActions();
    node->runAction(engine::FadeTo::create(0.2f, 0));
}

void ZRP011GameEffect::autoModeOut(engine::Node* layer, engine::Node* sprite)
{
    if (layer)
    {
        // The start position is set outright, so the slide covers the same 280 units even if an
        // earlier one was interrupted.
        layer->setPosition(engine::Vec2(0.0f, 130.0f));
        layer->stopAllActions();
        layer->runAction(engine::MoveTo::create(0.25f, engine::Vec2(0.0f, -150.0f)));
    }
    if (sprite)
    {
        sprite->setScaleX(1.0f);
        sprite->setOpacity(255);
        sprite->stopAllActions();
        VKBase* base = VKBase::convertToVKBase(sprite);
        const float scaleY = base ? base->getSavedScaleY() : sprite->getScaleY();
        // Only the width closes, from 1 to 0; the saved y scale is passed so that the height is
        // kept. This outlasts the layer's 0.25 s slide.
        sprite->runAction(engine::Spawn::create(engine::FadeOut::create(kAutoModeOutSeconds),
                                                engine::ScaleTo::create(kAutoModeOutSeconds, 0.0f, scaleY)));
    }
}

void ZRP011GameEffect::manualModeOut(engine::Node* layer)
{
    if (!layer)
        return;
    // Starts from y 0, unlike autoModeOut, which starts at 130. The 0.25 s below equals
    // kManualModeOutSeconds.
    layer->setPosition(engine::Vec2(0.0f, 0.0f));
    layer->stopAllActions();
    layer->runAction(engine::MoveTo::create(0.25f, engine::Vec2(0.0f, -150.0f)));
}
