/*
 * Drives how a modal dialog appears and leaves. A show or close first goes through one shared
 * preparation that plays the sound, stops what the content node is still running and collects
 * scale, position and sizes; a switch on the type then builds an action sequence for that node
 * from these figures. The sequence ends in a call back into the dialog, through a weak pointer,
 * which reports shown or closed-done. Types 1 and 2 are handed to the framework dialog, and type
 * 10 skips the sequence and reports at once, inside the call. A show finishes by starting the
 * staggered pop-in of the layout buttons.
 */
#include "game/core/QJModalDialogEx.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/Common.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/base/Ref.h"
#include "platform/scene/Director.h"

#include <utility>

namespace
{

// The rate-1 ease curves are linear on purpose: the pulses stay even.
constexpr float kEaseRate = 1.0f;
// Lengths of the framework dialog's own close animations, after which closed-done runs.
constexpr float kScaleBounceCloseSeconds = 0.4f;
constexpr float kBackEasedPopCloseSeconds = 0.5f;

engine::ActionInterval* easeOut(engine::ActionInterval* action)
{
    return engine::EaseOut::create(action, kEaseRate);
}

engine::ActionInterval* easeIn(engine::ActionInterval* action)
{
    return engine::EaseIn::create(action, kEaseRate);
}

engine::ActionInterval* sineOut(engine::ActionInterval* action)
{
    return engine::EaseSineOut::create(action);
}

engine::ActionInterval* sineIn(engine::ActionInterval* action)
{
    return engine::EaseSineIn::create(action);
}

} // namespace

QJModalDialogEx* QJModalDialogEx::create(VKBase* content, bool removeOnClose)
{
    auto* dialog = new QJModalDialogEx();
    dialog = engine::autoreleaseIfInitialised(dialog, dialog->init(content, removeOnClose));
    if (dialog)
        dialog->m_addButtonInterval = 0.2f;
    return dialog;
}

// The framework part goes first; if it refuses, nothing here is set and create() answers null. On
// success the callback is emptied and the sound turned on, so a subclass that sets either one has
// to do it after this call.
bool QJModalDialogEx::init(VKBase* content, bool removeOnClose)
{
    if (!QJModalDialog::init(content, removeOnClose))
        return false;
    m_onDialogClosedDone = nullptr;
    m_isPlaySoundEffect = true;
    return true;
}

// The key is not checked here; it is looked up in the layout at each show.
void QJModalDialogEx::addAniButton(std::string key)
{
    m_aniButtonKeys.push_back(std::move(key));
}

// Stopping the node's actions also drops the report at the tail of a sequence still running: a
// close that starts 0.1 s into a 0.3 s pulse show means that show no longer reports shown. This
// has to run before the switch adds new actions, or it would stop those as well.
QJModalDialogEx::Frame QJModalDialogEx::startAnimation(const char* soundKey)
{
    if (m_isPlaySoundEffect)
        Common::sound.play(soundKey);
    VKBase* content = getContent();
    engine::Node* node = content->nodeInstance();
    node->stopAllActions();
    // P is the saved position, not the current one: a close of types 6, 7 and 9 leaves the content off
    // the window, and a later show must still land it where it belongs.
    return Frame{content->getSavedScale(), content->getSavedPosition(), node->getContentSize(),
        engine::Director::getInstance()->getWinSize()};
}

// The pointer to member is called virtually, so an override in a subclass is reached. The weak
// pointer matters because the action belongs to the content's node, not to the dialog; once the
// dialog is gone the call does nothing.
engine::CallFunc* QJModalDialogEx::callOnSelf(void (QJModalDialogEx::*step)())
{
    engine::WeakPtr<QJModalDialogEx> self(this);
    return engine::CallFunc::create([self, step]() {
        if (QJModalDialogEx* dialog = self.get())
            (dialog->*step)();
    });
}

// Where a type needs a start scale or position, it is set directly before the sequence runs, so
// the first visible frame already has the start pose. A type without a case still plays the sound
// and starts the button pop-in, but builds no sequence.
void QJModalDialogEx::doShowAnimation(int type)
{
    // The shown callback of type 10 runs in here and may remove the dialog.
    engine::RefGuard keep(this);
    VKBase* content = getContent();
    engine::Node* node = content->nodeInstance();
    const Frame f = startAnimation(kPopupSoundKey);
    engine::CallFunc* shown = callOnSelf(&QJModalDialogEx::onDialogShown);
    switch (type)
    {
    case kQJModalDialogAnimationScaleBounce:
    case kQJModalDialogAnimationBackEasedPop:
        QJModalDialog::doShowAnimation(type);
        break;
    // The two 0.15 s steps add up to the 0.3 s of the fade and the mask. A node standing at s =
    // 0.8 goes to 0.88 and back to 0.8.
    case kAnimationPulse:
        setMaskDuration(0.3f);
        content->runActionFadeInSavedOpacity(0.3f, 0.0f, true, 0, false);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            easeOut(engine::ScaleTo::create(0.15f, f.s * 1.1f)), easeOut(engine::ScaleTo::create(0.15f, f.s)),
            shown));
        break;
    case kAnimationGrow:
        node->setScale(0.0f);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            easeOut(engine::ScaleTo::create(0.25f, f.s * 1.1f)), easeOut(engine::ScaleTo::create(0.25f, f.s)),
            shown));
        break;
    case kAnimationShrink:
        setMaskDuration(0.2f);
        node->setScale(f.s * 1.5f);
        content->runActionFadeInSavedOpacity(0.2f, 0.0f, true, 0, false);
        node->runAction(
            engine::Sequence::create(engine::Show::create(), easeOut(engine::ScaleTo::create(0.2f, f.s)), shown));
        break;
    // The start height puts a centred content at scale 1 just 10 points above the window: 640 high
    // with content 400 high gives 640 + 200 + 10 = 850. For P.y = 320 it falls to 270, and the
    // relative move lifts it back to 320.
    case kAnimationDropDown:
        node->setPosition(f.p.x, f.window.height + f.size.height / 2.0f + 10.0f);
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineOut(engine::MoveTo::create(0.3f, engine::Vec2(f.p.x, f.p.y - 50.0f))),
            sineOut(engine::MoveBy::create(0.2f, engine::Vec2(0.0f, 50.0f))), shown));
        break;
    // Content 400 high starts at -210; for P.y = 320 it rises to 370 and sinks back. The second
    // move has to undo exactly the 50 of overshoot, or the content would not rest on P.
    case kAnimationRiseUp:
        node->setPosition(f.p.x, -(f.size.height / 2.0f) - 10.0f);
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineOut(engine::MoveTo::create(0.3f, engine::Vec2(f.p.x, f.p.y + 50.0f))),
            sineOut(engine::MoveBy::create(0.2f, engine::Vec2(0.0f, -50.0f))), shown));
        break;
    // With s = 1 the content goes from 0.3 by 0.05 to 0.9 by 0.2 in 0.23 s and to full size in
    // 0.17 s. The sum equals the 0.4 s of fade and mask, so these times change together.
    case kAnimationStretch:
        setMaskDuration(0.4f);
        node->setScale(f.s * 0.3f, f.s * 0.05f);
        content->runActionFadeInSavedOpacity(0.4f, 0.0f, true, 0, false);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineIn(engine::ScaleTo::create(0.23f, f.s * 0.9f, f.s * 0.2f)),
            sineOut(engine::ScaleTo::create(0.17f, f.s, f.s)), shown));
        break;
    case kAnimationSlideIn:
        node->setPosition(f.window.width + f.size.width / 2.0f, f.p.y);
        node->setScale(f.s);
        node->runAction(
            engine::Sequence::create(engine::Show::create(), sineOut(engine::MoveTo::create(0.5f, f.p)), shown));
        break;
    // No sequence runs, so the hook is called directly. It comes before the button pop-in below,
    // which is why the guard must hold the dialog to the end of the method.
    case kAnimationInstant:
        node->setVisible(true);
        onDialogShown();
        break;
    default:
        break;
    }
    playButtonShowAni();
}

void QJModalDialogEx::onDialogShown()
{
    QJModalDialog::onDialogShown();
}

void QJModalDialogEx::playButtonShowAni()
{
    VKBase* content = getContent();
    auto* layout = content ? dynamic_cast<VKLayerJson*>(content->nodeInstance()) : nullptr;
    if (!layout)
        return;
    for (size_t i = 0; i < m_aniButtonKeys.size(); ++i)
    {
        VKSprite* button = layout->getSubSprite(m_aniButtonKeys[i]);
        if (!button)
            continue;
        // The saved scale is the target because the current one may still be 0 or half-way from an
        // earlier pop-in. Place i = 2 with interval 0.2 waits 0.2 + 2 x 0.2 = 0.6 s and is done at
        // 0.9 s.
        const float s = button->getSavedScale();
        const float delay = kFirstButtonDelaySeconds + static_cast<float>(i) * m_addButtonInterval;
        // Set before the wait, so the button stays out of sight until its turn.
        button->setScale(0.0f);
        button->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
            easeOut(engine::ScaleTo::create(0.15f, s * 1.1f)), easeOut(engine::ScaleTo::create(0.15f, s))));
    }
}

// Types 3 to 9 put the scale back to s first, because a close may cut a show short at some scale
// in between. The position is left as it is, so the leaving moves begin where the content stands.
// Where Hide is used it precedes closed-done, so the callback finds the content hidden.
void QJModalDialogEx::doCloseAnimation(int type)
{
    // The closed-done callback of type 10 runs in here and may remove the dialog.
    engine::RefGuard keep(this);
    VKBase* content = getContent();
    engine::Node* node = content->nodeInstance();
    const Frame f = startAnimation(kCloseSoundKey);
    engine::CallFunc* done = callOnSelf(&QJModalDialogEx::onDialogClosedDone);
    switch (type)
    {
    case kQJModalDialogAnimationScaleBounce:
    case kQJModalDialogAnimationBackEasedPop:
        // The framework's close runs on the content's node; closed-done follows beside it when it ends.
        QJModalDialog::doCloseAnimation(type);
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(type == kQJModalDialogAnimationScaleBounce ? kScaleBounceCloseSeconds
                                                                                 : kBackEasedPopCloseSeconds),
            done));
        break;
    case kAnimationPulse:
        content->runActionFadeOut(0.3f, 0.0f, false, 0, false);
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(easeIn(engine::ScaleTo::create(0.15f, f.s * 1.1f)),
            easeIn(engine::ScaleTo::create(0.15f, f.s)), engine::Hide::create(), done));
        break;
    case kAnimationGrow:
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(easeIn(engine::ScaleTo::create(0.15f, f.s * 1.1f)),
            easeIn(engine::ScaleTo::create(0.15f, 0.0f)), engine::Hide::create(), done));
        break;
    case kAnimationShrink:
        content->runActionFadeOut(0.2f, 0.0f, false, 0, false);
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(easeIn(engine::ScaleTo::create(0.2f, f.s * 1.5f)),
            engine::Hide::create(), done));
        break;
    // Dips 50 points, then leaves to the height the show starts from, 850 in the example there. No
    // Hide follows; lying outside the window is what takes the content out of sight.
    case kAnimationDropDown:
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineOut(engine::MoveBy::create(0.2f, engine::Vec2(0.0f, -50.0f))),
            sineOut(engine::MoveTo::create(0.3f, engine::Vec2(f.p.x, f.window.height + f.size.height / 2.0f + 10.0f))),
            done));
        break;
    case kAnimationRiseUp:
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineOut(engine::MoveBy::create(0.2f, engine::Vec2(0.0f, 50.0f))),
            sineOut(engine::MoveTo::create(0.3f, engine::Vec2(f.p.x, -(f.size.height / 2.0f) - 10.0f))), done));
        break;
    case kAnimationStretch:
        content->runActionFadeOut(0.4f, 0.0f, false, 0, false);
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineIn(engine::ScaleTo::create(0.17f, f.s * 0.9f, f.s * 0.2f)),
            sineOut(engine::ScaleTo::create(0.23f, f.s * 0.3f, f.s * 0.05f)), done));
        break;
    // Half the width left of 0: content 600 wide ends at x = -300, its right edge on the window's
    // left edge when centred at scale 1.
    case kAnimationSlideIn:
        node->setScale(f.s);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            sineOut(engine::MoveTo::create(0.5f, engine::Vec2(-(f.size.width / 2.0f), f.p.y))), done));
        break;
    // Hidden before the call, so a callback that shows the dialog again is not overruled by this
    // line.
    case kAnimationInstant:
        node->setVisible(false);
        onDialogClosedDone();
        break;
    default:
        break;
    }
}

void QJModalDialogEx::onDialogClosedDone()
{
    if (!m_onDialogClosedDone)
        return;
    // The callback may remove the dialog, hence the guard, and may set another callback, hence the
    // copy: otherwise the function would be replaced while it runs.
    engine::RefGuard keep(this);
    const DialogCallback callback = m_onDialogClosedDone;
    callback(this);
}
