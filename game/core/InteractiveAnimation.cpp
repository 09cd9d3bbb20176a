/*
 * Builds short engine action sequences for a node and runs them under a fixed tag per kind, so a
 * new call first stops the running action of its kind. The finite kinds go through run, which
 * answers the sequence's length. Idles and tips go through runEndless, which may hold them behind
 * a delayed start that both kinds share, so stopping either also cancels a waiting start of the
 * other. Rest values come from the node's saved scale and rotation, which the steps multiply or
 * offset and the stop methods restore. Scores differ: they run on labels of their own, with no
 * tag.
 */
#include "game/core/InteractiveAnimation.h"

#include "framework/nodes/VKBase.h"
#include "game/core/Common.h"
#include "game/core/DelayedActionStart.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/nodes/Label.h"
#include "platform/scene/Director.h"

#include <vector>

namespace
{

using namespace engine;

constexpr int kScoreZ = 999;
constexpr const char* kMoveSound = "Common:sfx_02";
constexpr const char* kScoreFont = "fonts/num.fnt";
constexpr const char* kBlinkSeparator = "_";
constexpr const char* kBlinkSuffix = "blink";

CallFunc* orEmpty(CallFunc* callback)
{
    return callback ? callback : CallFunc::create([] {});
}

// The answered time includes the delay, as the delay is a step of the sequence. A change with
// delay 0.5 and D 1 answers 0.5 + 0.15 + 0.1 + 0.07 + 0.05 = 0.87 seconds.
float run(Node* node, int tag, Sequence* sequence)
{
    sequence->setTag(tag);
    node->runAction(sequence);
    return sequence->getDuration();
}

// The endless action at once, or held by a start tagged kTagDelayedStart until the delay has passed.
void runEndless(Node* node, int tag, Action* action, float delay)
{
    // The action gets its own tag even when it is held back. Once the start has launched it,
    // stopIdle and stopTip find it under that tag; until then they can only cancel the start.
    action->setTag(tag);
    if (delay == 0.0f)
    {
        node->runAction(action);
        return;
    }
    Action* start = DelayedActionStart::create(node, delay, action);
    start->setTag(InteractiveAnimation::kTagDelayedStart);
    node->runAction(start);
}

// Builds the part of a tip between its start and end callbacks, for one preset. Every preset here
// ends at a rest state, so a tip that runs out needs no stopTip. Null means that the preset cannot
// run on this node, and tip then runs nothing.
FiniteTimeAction* tipBody(Node* node, VKBase* base, QJAniTypeTip type, int count, float D)
{
    const float sx = base->getSavedScaleX();
    const float sy = base->getSavedScaleY();
    const float r = base->getSavedRotation();
    const unsigned rounds = static_cast<unsigned>(count);
    switch (type)
    {
    // Each round swells to 1.1 of the saved scale and returns, with x and y kept apart so that a
    // stretched or mirrored node keeps its shape. Three rounds at D 1 take 3 x 0.3 = 0.9 seconds.
    case 0:
        return Repeat::create(
            Sequence::create(ScaleTo::create(0.15f * D, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.15f * D, sx, sy)),
            rounds);
    // The rest state of this preset is invisible: it starts from opacity 0, pulses between 76 and
    // 204, and fades out again. Three rounds at D 1 take 0.5 + 3 x 2 + 0.5 = 7 seconds. Preset 3
    // pulses over the same range but begins and ends opaque.
    case 1:
        return Sequence::create(FadeOut::create(0.0f), FadeTo::create(0.5f * D, 76),
            Repeat::create(Sequence::create(FadeTo::create(D, 204), FadeTo::create(D, 76)), rounds),
            FadeOut::create(0.5f * D));
    case 2:
    {
        if (VKBase::nodeVKInstanceType(node) != VKBase::kInstanceSprite)
            return nullptr;
        // The action runs on the node, so the node outlives the calls.
        return Repeat::create(Sequence::create(DelayTime::create(0.5f * D), CallFunc::create([base] {
            base->loadSpriteTextureAddSuffix(kBlinkSeparator, kBlinkSuffix, false);
        }), DelayTime::create(0.5f * D), CallFunc::create([base] {
            base->loadSpriteTextureRemoveSuffix(kBlinkSeparator, false);
        })), rounds);
    }
    // Mirrors preset 1 for a node that is on screen already: the pulses run between the same two
    // opacities, but it starts and finishes at 255.
    case 3:
        return Sequence::create(FadeTo::create(0.0f, 255), FadeTo::create(0.5f * D, 204),
            Repeat::create(Sequence::create(FadeTo::create(D, 76), FadeTo::create(D, 204)), rounds),
            FadeIn::create(0.5f * D));
    // The angles are absolute, not steps: with a saved rotation of 10 the node turns to 18, then
    // swings between -6 and 26, and comes back to 10. Using relative turns instead would let an
    // interrupted tip leave its error in the next one.
    case 4:
        return Sequence::create(RotateTo::create(0.06f * D, r + 8.0f),
            Repeat::create(Sequence::create(RotateTo::create(0.11f * D, r - 16.0f), RotateTo::create(0.11f * D, r + 16.0f)),
                rounds),
            RotateTo::create(0.06f * D, r));
    // The slow form of preset 4, with each swing eased at both ends. With the default 4 rounds at
    // D 1 it takes 0.5 + 4 x 2 + 0.5 = 9 seconds, against 1 second for preset 4.
    case 5:
        return Sequence::create(EaseSineInOut::create(RotateTo::create(0.5f * D, r + 15.0f)),
            Repeat::create(Sequence::create(EaseSineInOut::create(RotateTo::create(D, r - 30.0f)),
                               EaseSineInOut::create(RotateTo::create(D, r + 30.0f))),
                rounds),
            EaseSineInOut::create(RotateTo::create(0.5f * D, r)));
    default:
        return nullptr;
    }
}

} // namespace

// A marker that hide compares for equality, so a caller has to pass this very value to keep the
// node in place. A real target at this point could not be told from it.
const engine::Vec2 InteractiveAnimation::kTargetInPlace(-9999.0f, -9999.0f);

float InteractiveAnimation::change(Node* node, QJAniTypeChange type, float delay, float D, CallFunc* end)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base || type < 0 || type > 1)
        return 0.0f;
    // The scale is saved after the stop and before any step is built, because all the steps are
    // multiples of the saved scale.
    node->stopActionByTag(kTagChange);
    if (type == 0)
        base->saveCurrentScale();
    const float s = base->getSavedScale();
    // The factors wobble towards the last one. From scale 2, type 0 goes through 1.7, 1.9 and 1.74
    // to 1.8 and keeps 2 as the saved scale; type 1 then goes through 2.1, 1.9 and 2.06 back to 2.
    // Type 0 is thus the press and type 1 its release: a second type 0 in between would save 1.8
    // and shrink to 1.62.
    const float steps[2][4] = {{0.85f, 0.95f, 0.87f, 0.9f}, {1.05f, 0.95f, 1.03f, 1.0f}};
    const float* to = steps[type];
    return run(node, kTagChange,
        Sequence::create(DelayTime::create(delay), ScaleTo::create(0.15f * D, to[0] * s),
            ScaleTo::create(0.1f * D, to[1] * s), ScaleTo::create(0.07f * D, to[2] * s),
            ScaleTo::create(0.05f * D, to[3] * s), orEmpty(end)));
}

float InteractiveAnimation::changeDefault(Node* node, QJAniTypeChange type)
{
    return change(node, type, 0.0f, 1.0f, nullptr);
}

float InteractiveAnimation::changeWithFunc(Node* node, QJAniTypeChange type, CallFunc* end)
{
    return change(node, type, 0.0f, 1.0f, end);
}

void InteractiveAnimation::idle(Node* node, QJAniTypeIdle type, float delay, float D, CallFunc* each)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base || type < 0 || type > 1)
        return;
    // Stopping first puts the node back to its saved scale, so the new cycle does not start from
    // the middle of the old breath. It also drops a waiting start, which would otherwise launch a
    // second endless action later.
    stopIdle(node);
    const float s = base->getSavedScale();
    Sequence* cycle = nullptr;
    if (type == 0)
    {
        cycle = Sequence::create(ScaleTo::create(1.5f * D, 1.05f * s), ScaleTo::create(1.5f * D, 0.95f * s),
            orEmpty(each));
    }
    else
    {
        // Pairs of x and y factors: the node grows tall while it narrows, then wide while it
        // flattens. Six steps of 0.5 seconds make a 3 second cycle at D 1, the same length as type
        // 0.
        const float steps[6][2] = {{1.0f, 1.04f}, {1.04f, 0.99f}, {1.05f, 0.95f},
                                   {1.0f, 0.96f}, {0.96f, 1.01f}, {0.95f, 1.05f}};
        std::vector<FiniteTimeAction*> list;
        for (const auto& step : steps)
            list.push_back(ScaleTo::create(0.5f * D, step[0] * s, step[1] * s));
        list.push_back(orEmpty(each));
        cycle = Sequence::create(list);
    }
    runEndless(node, kTagIdle, RepeatForever::create(cycle), delay);
}

void InteractiveAnimation::idleWithFunc(Node* node, QJAniTypeIdle type, CallFunc* each)
{
    idle(node, type, 0.0f, 1.0f, each);
}

void InteractiveAnimation::idleDefault(Node* node, QJAniTypeIdle type)
{
    idle(node, type, 0.0f, 1.0f, nullptr);
}

void InteractiveAnimation::stopIdle(Node* node)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base)
        return;
    // Both tags are tried because an idle is either waiting or running. The scale is written only
    // when something was stopped, so a call on a node without an idle leaves a scale set by others
    // alone.
    for (int tag : {kTagDelayedStart, kTagIdle})
    {
        if (node->getActionByTag(tag))
        {
            node->stopActionByTag(tag);
            node->setScale(base->getSavedScale());
        }
    }
}

float InteractiveAnimation::show(Node* node, QJAniTypeShow type, float delay, float D, float fade, CallFunc* start,
                                 CallFunc* end)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base || type < 0 || type > 2)
        return 0.0f;
    node->stopActionByTag(kTagShow);
    const float s = base->getSavedScale();
    Sequence* sequence = nullptr;
    switch (type)
    {
    case 0:
        // The node is shrunk to nothing and made opaque before the delay, so one that was faded
        // out earlier can pop up again. Show comes after the delay and start, followed by an
        // overshoot to 1.1 of the saved scale and a settle to it.
        sequence = Sequence::create(ScaleTo::create(0.0f, 0.0f), FadeTo::create(0.0f, 255), DelayTime::create(delay),
            orEmpty(start), Show::create(), EaseOut::create(ScaleTo::create(0.15f * D, 1.1f * s), 1.0f),
            EaseOut::create(ScaleTo::create(0.15f * D, s), 1.0f), orEmpty(end));
        break;
    case 1:
        // Only this preset uses fade, and D scales it too: the 0.3 of the short forms with D 2
        // gives 0.6 seconds.
        sequence = Sequence::create(FadeOut::create(0.0f), DelayTime::create(delay), orEmpty(start), Show::create(),
            FadeIn::create(fade * D), orEmpty(end));
        break;
    default:
        // Drops in from 1.5 times the saved scale while fading in, so the size and opacity arrive
        // together after 0.2 x D seconds.
        sequence = Sequence::create(ScaleTo::create(0.0f, 1.5f * s), FadeOut::create(0.0f), orEmpty(start),
            DelayTime::create(delay), Show::create(),
            Spawn::create(EaseIn::create(ScaleTo::create(0.2f * D, s), 1.0f), FadeIn::create(0.2f * D)),
            orEmpty(end));
        break;
    }
    return run(node, kTagShow, sequence);
}

float InteractiveAnimation::showDelay(Node* node, QJAniTypeShow type, float delay)
{
    return show(node, type, delay, 1.0f, 0.3f, nullptr, nullptr);
}

float InteractiveAnimation::showWithStartFunc(Node* node, QJAniTypeShow type, CallFunc* start)
{
    return show(node, type, 0.0f, 1.0f, 0.3f, start, nullptr);
}

float InteractiveAnimation::showWithEndFunc(Node* node, QJAniTypeShow type, CallFunc* end)
{
    return show(node, type, 0.0f, 1.0f, 0.3f, nullptr, end);
}

float InteractiveAnimation::hide(Node* node, QJAniTypeHide type, float delay, float D, const Vec2& target,
                                 bool remove, CallFunc* start, CallFunc* end)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base || type < 0 || type > 4)
        return 0.0f;
    node->stopActionByTag(kTagHide);
    const float s = base->getSavedScale();
    FiniteTimeAction* effect = nullptr;
    switch (type)
    {
    case 0:
    {
        // The position is read when hide is called, not when the delay ends. A node that moves
        // during the delay glides back to where it stood at the call.
        const Vec2 to = (target == kTargetInPlace) ? node->getPosition() : target;
        effect = Spawn::create(ScaleTo::create(0.5f * D, 0.0f), MoveTo::create(0.5f * D, to));
        break;
    }
    case 1:
        effect = FadeOut::create(0.5f * D);
        break;
    case 2:
        effect = Spawn::create(EaseOut::create(ScaleTo::create(0.5f * D, 1.5f * s), 1.0f), FadeOut::create(0.5f * D));
        break;
    default:
        // Types 3 and 4 share the swell to 1.1. Type 3 then settles at the saved scale and
        // vanishes at full size through Hide; type 4 shrinks to nothing first.
        effect = Sequence::create(EaseOut::create(ScaleTo::create(0.15f * D, 1.1f * s), 1.0f),
            EaseOut::create(ScaleTo::create(0.15f * D, type == 3 ? s : 0.0f), 1.0f));
        break;
    }
    // end runs before Hide and the removal, so the callback still finds the node visible and in
    // its parent.
    return run(node, kTagHide,
        Sequence::create(DelayTime::create(delay), orEmpty(start), effect, orEmpty(end), Hide::create(),
            remove ? RemoveSelf::create(true) : nullptr));
}

float InteractiveAnimation::hideNotCleanUp(Node* node, QJAniTypeHide type)
{
    return hide(node, type, 0.0f, 1.0f, kTargetInPlace, false, nullptr, nullptr);
}

// Unlike hideNotCleanUp, this form and the two callback forms below remove the node from its
// parent, so a caller that wants to show it again must hold its own reference.
float InteractiveAnimation::hideDelay(Node* node, QJAniTypeHide type, float delay)
{
    return hide(node, type, delay, 1.0f, kTargetInPlace, true, nullptr, nullptr);
}

float InteractiveAnimation::hideWithStartFunc(Node* node, QJAniTypeHide type, CallFunc* start)
{
    return hide(node, type, 0.0f, 1.0f, kTargetInPlace, true, start, nullptr);
}

float InteractiveAnimation::hideWithEndFunc(Node* node, QJAniTypeHide type, CallFunc* end)
{
    return hide(node, type, 0.0f, 1.0f, kTargetInPlace, true, nullptr, end);
}

void InteractiveAnimation::tip(Node* node, QJAniTypeTip type, float delay, int count, bool forever, float interval,
                               float D, CallFunc* start, CallFunc* end)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base || type < 0 || type > 5)
        return;
    // An unknown preset returns before this line and leaves a running tip alone. Preset 2 on a
    // node that is not a sprite is noticed only afterwards, so it stops the old tip and starts
    // none.
    stopTip(node);
    if (count <= 0)
        count = type <= 3 ? 3 : 4;
    FiniteTimeAction* body = tipBody(node, base, type, count, D);
    if (!body)
        return;
    Action* action = nullptr;
    // With forever, interval is a rest after each body: preset 0 at D 1 and interval 5 repeats
    // every 5.9 seconds, and start runs again in each of them.
    if (forever)
        action = RepeatForever::create(Sequence::create(orEmpty(start), body, DelayTime::create(interval)));
    else
        action = Sequence::create(orEmpty(start), body, orEmpty(end));
    // The tip tags run from 99998 down to 99993, and show uses 99992. A further preset numbered 6
    // would share the tag of show.
    runEndless(node, kTagTip0 - type, action, delay);
}

void InteractiveAnimation::tipDelay(Node* node, QJAniTypeTip type, float delay)
{
    tip(node, type, delay, 0, false, 5.0f, 1.0f, nullptr, nullptr);
}

void InteractiveAnimation::tipRepeat(Node* node, QJAniTypeTip type)
{
    tip(node, type, 0.0f, 0, true, 5.0f, 1.0f, nullptr, nullptr);
}

void InteractiveAnimation::tipWithFunc(Node* node, QJAniTypeTip type, CallFunc* start)
{
    tip(node, type, 0.0f, 0, false, 5.0f, 1.0f, start, nullptr);
}

void InteractiveAnimation::stopTip(Node* node)
{
    VKBase* base = VKBase::convertToVKBase(node);
    if (!base)
        return;
    node->stopActionByTag(kTagDelayedStart);
    // tip stops the old tip before it runs another, so at most one of these tags is in use and the
    // loop can return after the first hit. The restore depends on the preset, as each one changes
    // a different property of the node.
    for (int preset = 0; preset <= 5; ++preset)
    {
        const int tag = kTagTip0 - preset;
        if (!node->getActionByTag(tag))
            continue;
        node->stopActionByTag(tag);
        switch (preset)
        {
        case 0:
            node->setScale(base->getSavedScaleX(), base->getSavedScaleY());
            break;
        case 1:
            // Preset 1 rests invisible, so stopping it fades the node out at once instead of
            // making it opaque.
            base->runActionFadeOut(0.0f, 0.0f, false, 0, false);
            break;
        case 2:
            if (VKBase::nodeVKInstanceType(node) == VKBase::kInstanceSprite)
                base->loadSpriteTextureRemoveSuffix(kBlinkSeparator, false);
            break;
        case 3:
            node->setOpacity(255);
            break;
        default:
            node->setRotation(base->getSavedRotation());
            break;
        }
        return;
    }
}

float InteractiveAnimation::move(Node* node, QJAniTypeMove type, const Vec2& target, float delay, float D,
                                 const Vec2& offset, float factor, CallFunc* start, CallFunc* end)
{
    if (!node || type < 0 || type > 6)
        return 0.0f;
    node->stopActionByTag(kTagMove);
    const Vec2 p = target + offset;
    const float presetTimes[] = {0.2f, 0.5f, 0.1f, 0.3f};
    // D replaces the preset time here instead of scaling it, and is used only by types 0 to 3;
    // types 4 to 6 have fixed times that only factor stretches. Type 1 with D 0 and factor 2 takes
    // 1 second; with D 0.4 and factor 2 it takes 0.8.
    const float time = (D != 0.0f ? D : (type <= 3 ? presetTimes[type] : 0.0f)) * factor;
    Sequence* sequence = nullptr;
    switch (type)
    {
    case 2:
    {
        // The key is looked up when the move begins, after the delay, and a sound that is not
        // registered is skipped while the move goes on.
        CallFunc* sound = CallFunc::create([] {
            if (QJAudioControllerT<SoundTemplate>::hasSoundKey(kMoveSound))
                Common::sound.play(kMoveSound);
        });
        sequence = Sequence::create(DelayTime::create(delay), sound, orEmpty(start), MoveTo::create(time, p),
            orEmpty(end));
        break;
    }
    case 4:
    {
        // The drop starts just above the window: with a window 640 high and a node 100 high, at
        // 640 + 50 + 10 = 700. The node is placed there before the delay, so it waits out of sight
        // if its parent's origin is the window's.
        const float top = Director::getInstance()->getWinSize().height + node->getContentSize().height * 0.5f + 10.0f;
        // The bounce sums to zero: 20 below the target, 30 up, 10 down. Changing one of these
        // offsets alone would leave the node beside its target.
        sequence = Sequence::create(Place::create(Vec2(p.x, top)), DelayTime::create(delay), orEmpty(start),
            EaseInOut::create(MoveTo::create(0.24f * factor, p + Vec2(0.0f, -20.0f)), 1.0f),
            EaseInOut::create(MoveBy::create(0.18f * factor, Vec2(0.0f, 30.0f)), 1.0f),
            EaseInOut::create(MoveBy::create(0.13f * factor, Vec2(0.0f, -10.0f)), 1.0f), orEmpty(end));
        break;
    }
    case 5:
        sequence = Sequence::create(DelayTime::create(delay), orEmpty(start),
            EaseBackOut::create(MoveTo::create(0.5f * factor, p)), orEmpty(end));
        break;
    case 6:
        sequence = Sequence::create(DelayTime::create(delay), orEmpty(start),
            EaseBackIn::create(MoveTo::create(0.5f * factor, p)), orEmpty(end));
        break;
    default:
        sequence = Sequence::create(DelayTime::create(delay), orEmpty(start),
            EaseInOut::create(MoveTo::create(time, p), 1.0f), orEmpty(end));
        break;
    }
    return run(node, kTagMove, sequence);
}

float InteractiveAnimation::moveWithStartFunc(Node* node, QJAniTypeMove type, const Vec2& target, CallFunc* start)
{
    return move(node, type, target, 0.0f, 0.0f, Vec2::ZERO, 1.0f, start, nullptr);
}

float InteractiveAnimation::moveWithEndFunc(Node* node, QJAniTypeMove type, const Vec2& target, CallFunc* end)
{
    return move(node, type, target, 0.0f, 0.0f, Vec2::ZERO, 1.0f, nullptr, end);
}

void InteractiveAnimation::score(Node* node, const Vec2& position, QJAniTypeScore type, const char* font,
                                 const std::string& text, int count, CallFunc* each)
{
    if (!node || !font || type != 0)
        return;
    // One callback is made for the whole call and serves as the pattern that each label clones.
    CallFunc* callback = orEmpty(each);
    for (int i = 0; i < count; ++i)
    {
        Label* label = Label::createWithBMFont(font, text, TextHAlignment::Left, 0.0f);
        if (!label)
            return;
        label->setPosition(position);
        label->setScale(0.5f);
        label->setVisible(false);
        // Each label waits hidden for 0.5 x i seconds, then lives 1.1 seconds: 0.1 to pop up, 0.5
        // to rise by 5 and 0.5 to rise by 80 while fading. With count 3 the last one is gone after
        // 2.1 seconds.
        node->addChild(label, kScoreZ);
        // One call-function action cannot run on several labels at once: each gets its own copy.
        label->runAction(Sequence::create(DelayTime::create(0.5f * i), Show::create(), ScaleTo::create(0.1f, 1.0f),
            callback->clone(), MoveBy::create(0.5f, Vec2(0.0f, 5.0f)),
            Spawn::create(MoveBy::create(0.5f, Vec2(0.0f, 80.0f)), FadeOut::create(0.5f)), RemoveSelf::create(true)));
    }
}

void InteractiveAnimation::scoreWithFunc(Node* node, CallFunc* each)
{
    score(node, Vec2::ZERO, 0, kScoreFont, "+1", 1, each);
}

void InteractiveAnimation::scoreDefault(Node* node)
{
    scoreWithFunc(node, nullptr);
}
