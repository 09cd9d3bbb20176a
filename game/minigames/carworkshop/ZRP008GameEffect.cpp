/*
 * Builds short action sequences for the car workshop's nodes and starts them: slides, pops, fades,
 * jumps, turns and the drive-off of the cars that were not chosen. A typical recipe turns away a
 * null node, stops what the node was running, sets the start state directly and runs one sequence
 * that ends in the caller's callback. Nothing is kept here between calls, so two recipes on one
 * node meet only through its running actions and its scale. The item recipes measure from the
 * saved scale, while the car, star, speed and arrow ones take 1 as the resting scale.
 */
#include "game/minigames/carworkshop/ZRP008GameEffect.h"

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "game/mainmap/ZRCarDeco.h"
#include "game/minigames/carworkshop/ZRP008CarIterator.h"
#include "game/minigames/carworkshop/ZRP008DataCf.h"
#include "game/minigames/carworkshop/ZRP008ObjectCfg.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/scene/Node.h"

using engine::Vec2;

namespace
{

// 60 percent of full opacity: 0.6 * 255 = 153.
constexpr float kMaskOpacity = 153.0f;
constexpr float kDriveAway = 1000.0f;
constexpr float kJumpHeight = 100.0f;
constexpr int kTurnRange = 15;

// Makes the callback a step of a sequence, so it runs after the steps before it have finished.
// Stopping the node's actions earlier drops the callback with them.
engine::CallFunc* call(const ZRP008GameEffect::Callback& callback)
{
    return engine::CallFunc::create(callback);
}

// The resting scale the item recipes work from. A framework node gives its saved scale, which a
// half-finished scale action does not disturb; another node gives its scale of this moment. The
// node must not be null.
Vec2 savedScale(engine::Node* node)
{
    VKBase* base = VKBase::convertToVKBase(node);
    return base ? Vec2(base->getSavedScaleX(), base->getSavedScaleY()) : Vec2(node->getScaleX(), node->getScaleY());
}

} // namespace

// Only offset.x is used; the vertical part is dropped. The start callback runs before the delay,
// so it marks the beginning of the wait and not of the movement.
void ZRP008GameEffect::slideCarEffect(engine::Node* layer, const Vec2& offset, float delay, float duration,
                                      const Callback& start, const Callback& end)
{
    if (!layer)
        return;
    // An unfinished slide is dropped here together with its end callback. MoveBy is relative, so
    // the new slide sets out from wherever the layer stands now.
    layer->stopAllActions();
    layer->runAction(engine::Sequence::create(
        call(start), engine::DelayTime::create(delay),
        engine::EaseSineInOut::create(engine::MoveBy::create(duration, Vec2(offset.x, 0.0f))), call(end)));
}

void ZRP008GameEffect::carScaleToBack(engine::Node* node)
{
    if (!node)
        return;
    // ScaleTo takes its start from the node's scale when it begins, so without this reset an
    // interrupted pop would go on from an in-between size.
    node->setScale(1.0f);
    node->stopAllActions();
    node->runAction(engine::Sequence::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.16f, 1.05f)),
                                             engine::EaseBackInOut::create(engine::ScaleTo::create(0.16f, 1.0f))));
}

// The callback is the last step, 0.08 + 0.12 + 0.08 + 0.08 = 0.36 seconds in. A second click
// before that replaces the sequence, and the first click's callback does not run.
void ZRP008GameEffect::carClickEffect(engine::Node* layer, const Callback& end)
{
    if (!layer)
        return;
    layer->setScale(1.0f);
    layer->stopAllActions();
    layer->runAction(engine::Sequence::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.08f, 0.95f)),
                                              engine::EaseSineInOut::create(engine::ScaleTo::create(0.12f, 1.1f)),
                                              engine::EaseSineInOut::create(engine::ScaleTo::create(0.08f, 1.05f)),
                                              engine::EaseBackInOut::create(engine::ScaleTo::create(0.08f, 1.0f)),
                                              call(end)));
}

// Back-out easing carries the scale a little past 1 before it settles, which gives the star its
// bounce.
void ZRP008GameEffect::starShowIn(engine::Node* node, const Callback& end)
{
    if (!node)
        return;
    node->stopAllActions();
    node->setScale(0.0f);
    node->runAction(
        engine::Sequence::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)), call(end)));
}

void ZRP008GameEffect::starHide(engine::Node* node, const Callback& end)
{
    if (!node)
        return;
    node->stopAllActions();
    node->setScale(1.0f);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(1.0f / 3.0f, 0.0f), call(end)));
}

void ZRP008GameEffect::speedShowIn(engine::Node* layer)
{
    if (!layer)
        return;
    layer->stopAllActions();
    // Set before the wait, so the layer is already invisible during the 0.25 seconds of delay.
    layer->setScale(0.0f);
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                              engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f))));
}

void ZRP008GameEffect::speedHide(engine::Node* layer)
{
    if (!layer)
        return;
    layer->stopAllActions();
    layer->setScale(1.0f);
    layer->runAction(engine::ScaleTo::create(1.0f / 3.0f, 0.0f));
}

void ZRP008GameEffect::arrowTouchBeginEffect(engine::Node* sprite)
{
    if (!sprite)
        return;
    sprite->setScale(1.0f);
    // Stopping by tag leaves the sprite's other actions running, which stopAllActions would not.
    // The tag set below is what lets the next press find this action.
    sprite->stopActionByTag(ZRP008DataCf::arrowBeginTag);
    engine::Action* action = engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, 0.9f));
    action->setTag(ZRP008DataCf::arrowBeginTag);
    sprite->runAction(action);
}

void ZRP008GameEffect::arrowTouchEndEffect(engine::Node* sprite)
{
    if (!sprite)
        return;
    sprite->setScale(1.0f);
    sprite->stopActionByTag(ZRP008DataCf::arrowEndTag);
    engine::Action* action = engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, 1.0f));
    action->setTag(ZRP008DataCf::arrowEndTag);
    sprite->runAction(action);
}

void ZRP008GameEffect::maskFadeInOrOut(engine::Node* sprite, bool fadeIn)
{
    if (!sprite)
        return;
    // The start opacity is set outright, so a fade that interrupts another jumps to its own end of
    // the range: a fade-out begun halfway through a fade-in starts from 153, not from the value
    // reached.
    sprite->setOpacity(fadeIn ? 0 : static_cast<uint8_t>(kMaskOpacity));
    sprite->stopAllActions();
    sprite->runAction(engine::FadeTo::create(0.5f, fadeIn ? static_cast<uint8_t>(kMaskOpacity) : 0));
}

// The fade starts from the node's present opacity. Without remove the node stays in its parent,
// invisible, and can be shown again by raising its opacity.
void ZRP008GameEffect::objectFadeOut(engine::Node* node, bool remove)
{
    if (!node)
        return;
    node->stopAllActions();
    if (remove)
        node->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    else
        node->runAction(engine::FadeOut::create(0.2f));
}

void ZRP008GameEffect::ItemScaleTo(engine::Node* sprite, const Callback& end)
{
    if (!sprite)
        return;
    sprite->stopAllActions();
    // For a framework node the target does not depend on the size it has now: with a saved scale
    // of 0.8 it is 0.88, however often this is called.
    const Vec2 saved = savedScale(sprite);
    sprite->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, saved.x * 1.1f, saved.y * 1.1f), call(end)));
}

void ZRP008GameEffect::ItemScaleToBack(engine::Node* sprite)
{
    if (!sprite)
        return;
    sprite->stopAllActions();
    const Vec2 saved = savedScale(sprite);
    sprite->runAction(engine::ScaleTo::create(0.2f, saved.x, saved.y));
}

void ZRP008GameEffect::ItemJumpPos(engine::Node* sprite, const Vec2& target, const Callback& end, bool turn)
{
    if (!sprite)
        return;
    // A follow still on would put the sprite back on its display node every frame.
    if (VKBase* base = VKBase::convertToVKBase(sprite))
        base->followNode(nullptr, Vec2(), false, false);
    const Vec2 saved = savedScale(sprite);
    // The size jumps up at once and the ScaleTo below brings it back during the flight, so the
    // item lands at its saved scale.
    sprite->setScale(saved.x * 1.1f, saved.y * 1.1f);
    std::vector<engine::FiniteTimeAction*> together = {engine::JumpTo::create(0.5f, target, kJumpHeight, 1),
                                                       engine::ScaleTo::create(0.5f, saved.x, saved.y)};
    if (turn)
    {
        // The sign is drawn apart from the size: a 9 followed by a 1 gives -9, a 9 followed by a 0
        // gives 9.
        float angle = static_cast<float>(VKUtils::randomInt(kTurnRange));
        if (VKUtils::randomInt(2) == 1)
            angle = -angle;
        together.push_back(engine::RotateTo::create(0.5f, angle));
    }
    // The parts of the spawn all last 0.5 seconds, so the fade starts on landing and the callback
    // comes at 0.6. The sprite ends at opacity 0 but still in its parent; removing or showing it
    // is up to the callback.
    sprite->runAction(engine::Sequence::create(engine::Spawn::create(together),
                                               engine::EaseSineIn::create(engine::FadeOut::create(0.1f)), call(end)));
}

void ZRP008GameEffect::WheelRotate(engine::Node* sprite, const Callback& end)
{
    if (!sprite)
        return;
    sprite->stopAllActions();
    const Vec2 saved = savedScale(sprite);
    sprite->runAction(engine::Sequence::create(engine::EaseSineInOut::create(engine::RotateBy::create(0.5f, 360.0f)),
                                               call(end)));
    // A second action beside the turn, so both start together and the growth is over 0.3 seconds
    // before the turn. The wheel keeps the larger size until something such as ItemScaleToBack
    // undoes it.
    sprite->runAction(engine::ScaleTo::create(0.2f, saved.x * 1.1f, saved.y * 1.1f));
}

void ZRP008GameEffect::hintListFadeIn(const std::vector<engine::Node*>& sprites, float delay)
{
    for (engine::Node* sprite : sprites)
    {
        if (!sprite)
            continue;
        sprite->stopAllActions();
        sprite->setOpacity(0);
        // A repeat-forever cannot sit in a sequence; start it from the delay's callback.
        engine::WeakPtr<engine::Node> weak(sprite);
        // The opacity of 0 set above hides the sprite during the delay. The callback holds it
        // weakly, so a sprite that is gone by then is skipped.
        sprite->runAction(engine::Sequence::create(engine::DelayTime::create(delay), call([weak]() {
            engine::Node* node = weak.get();
            if (!node)
                return;
            // One blink takes 0.4 seconds, so a round is 3 * 0.4 + 3 = 4.2 seconds.
            auto* blink = engine::Sequence::create(engine::FadeIn::create(0.2f), engine::FadeOut::create(0.2f));
            node->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::Repeat::create(blink, 3), engine::DelayTime::create(3.0f))));
        })));
    }
}

void ZRP008GameEffect::hintListEnd(const std::vector<engine::Node*>& sprites)
{
    for (engine::Node* sprite : sprites)
    {
        if (!sprite)
            continue;
        // The blinking repeats forever and has to be stopped before the fade. This also cancels a
        // hint whose delay has not run out yet.
        sprite->stopAllActions();
        sprite->runAction(engine::FadeOut::create(0.2f));
    }
}

void ZRP008GameEffect::shakeAction(engine::Node* node)
{
    if (!node)
        return;
    // RotateTo goes to absolute angles, so the rocking does not depend on the node's angle at the
    // start, and the node falls while tilted at -15. Rocking takes 2 * 0.2 seconds and the fall
    // 0.5, so 0.9 in all.
    auto* rock =
        engine::Sequence::create(engine::RotateTo::create(0.1f, 15.0f), engine::RotateTo::create(0.1f, -15.0f));
    node->runAction(engine::Sequence::create(
        engine::Repeat::create(rock, 2),
        engine::EaseBackInOut::create(engine::MoveBy::create(0.5f, Vec2(0.0f, -kDriveAway)))));
}

// Ids are compared with the chosen one to pick the side: with 3 chosen, cars 1 and 2 leave to the
// left, 4 and 5 to the right. The parent node is what moves, while the wheels are turned on the
// car itself. A car without its id record or without a parent is passed over.
void ZRP008GameEffect::noDecoCarMoveOutScene(int selectedId, ZRP008CarIterator* cars, const Callback& end)
{
    if (!cars)
        return;
    engine::Node* selectedNode = nullptr;
    for (ZRCarDeco* car = cars->begin(); car; car = cars->next())
    {
        auto* info = car->getCar() ? dynamic_cast<ZRP008ObjectCfg::CarInfo*>(car->getCar()->getUserRef()) : nullptr;
        if (!info || !car->getParent())
            continue;
        if (info->carId == selectedId)
        {
            selectedNode = car->getParent();
            continue;
        }
        const bool left = info->carId < selectedId;
        car->startRunWheel(left);
        car->getParent()->runAction(engine::EaseSineInOut::create(
            engine::MoveBy::create(1.0f, Vec2(left ? -kDriveAway : kDriveAway, 0.0f))));
    }
    // The callback hangs on the chosen car's node and waits out the one-second drive of the
    // others, so it depends on that car having been found in the loop.
    if (selectedNode)
        selectedNode->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), call(end)));
}
