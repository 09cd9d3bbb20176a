/*
 * Shows a content node above a dimming mask and keeps touches from what lies beneath. Setup leaves
 * the dialog hidden and the content disabled; show restores the content's enabled state, fades the
 * mask in and animates the content, then reports that it is shown. Closing disables the content,
 * runs the closed callback and starts the fade-out, with hiding and optional removal on timers.
 * The content's enabled state is the gate that lets a close run once per show. Outside taps, when
 * turned on, and the back key share one path, which prefers the content's own button to a plain
 * close.
 */
#include "framework/dialog/QJModalDialog.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/services/VKUtils.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/scene/Director.h"

namespace
{

constexpr const char* kLogTag = "VKUtils";

engine::Rect windowRect()
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return engine::Rect(0.0f, 0.0f, window.width, window.height);
}

} // namespace

QJModalDialog* QJModalDialog::create(VKBase* content, bool removeOnClose)
{
    auto* dialog = new QJModalDialog();
    return engine::autoreleaseIfInitialised(dialog, dialog->init(content, removeOnClose));
}

bool QJModalDialog::init(VKBase* content, bool removeOnClose)
{
    if (!content || !content->nodeInstance())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "QJModalDialog::init", "no content");
        return false;
    }
    if (!VKLayer::init())
        return false;
    m_maskOpacity = 150;
    m_maskDuration = 0.5f;
    m_removeOnClose = removeOnClose;
    m_backKeyToolbar = nullptr;
    m_onDialogClose = nullptr;
    m_onDialogShown = nullptr;
    m_shown = false;
    // show returns at once on a visible dialog, so it has to start hidden.
    setVisible(false);

    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    // The touch area is the whole window, so the dialog also receives touches that miss the
    // content.
    setCustomizeTouchRect(windowRect(), false);

    m_mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    if (m_mask)
        addChild(m_mask, kMaskZOrder);

    m_content = content;
    // The animations work from this saved scale, not the current one, since closing leaves the
    // content shrunk and a later show must return to full size.
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    // Saved before the content is disabled; in the other order show would restore a disabled
    // state, and close would then refuse to run.
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);
    addChild(content->nodeInstance(), kContentZOrder);

    setKeyEscapeClose(true);
    return true;
}

engine::Node* QJModalDialog::getContentNode() const
{
    return m_content ? m_content->nodeInstance() : nullptr;
}

void QJModalDialog::show(int type)
{
    // A closing dialog stays visible until its hide timer fires, so a show during that time is
    // ignored too.
    if (isVisible() || !m_content)
        return;
    m_animationType = type;
    m_shown = false;
    m_content->nodeInstance()->setVisible(false);
    m_content->restoreSavedEnabled(true);
    setVisible(true);
    if (m_mask)
    {
        // Converts the window rectangle to the dialog's own space, so the mask covers the window
        // even when the dialog is not at its origin.
        const engine::Rect area = getWorldToNodeTransform().apply(windowRect());
        m_mask->setContentSize(area.size);
        m_mask->setPosition(area.origin);
    }
    doShowMaskLayer();
    doShowAnimation(type);
}

void QJModalDialog::doShowMaskLayer()
{
    if (!m_mask)
        return;
    // Ends a fade still running, so that showing and hiding do not pull the opacity in two
    // directions.
    m_mask->stopAllActions();
    m_mask->runAction(engine::FadeTo::create(m_maskDuration, m_maskOpacity));
}

void QJModalDialog::doHideMaskLayer()
{
    if (!m_mask)
        return;
    m_mask->stopAllActions();
    m_mask->runAction(engine::FadeTo::create(m_maskDuration, 0));
}

void QJModalDialog::doShowAnimation(int type)
{
    engine::Node* node = m_content->nodeInstance();
    const float sx = m_content->getSavedScaleX();
    const float sy = m_content->getSavedScaleY();
    node->stopAllActions();
    node->setScale(sx * 0.5f, sy * 0.5f);
    // The content node runs the sequence holding this callback, so the dialog is held weakly and
    // nothing happens if it has gone.
    engine::WeakPtr<QJModalDialog> self(this);
    engine::CallFunc* shown = engine::CallFunc::create([self]() {
        if (QJModalDialog* dialog = self.get())
            dialog->onDialogShown();
    });
    if (type == kQJModalDialogAnimationBackEasedPop)
    {
        m_content->runActionFadeInSavedOpacity(0.3f, 0.0f, true, 0, false);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, sx, sy)), shown));
    }
    else if (type == kQJModalDialogAnimationScaleBounce)
    {
        // With a saved scale of 1 the content goes from 0.5 to 1.2, 0.8 and 1 in 0.4 s, and then
        // the shown callback runs.
        m_content->runActionFadeInSavedOpacity(0.3f, 0.0f, true, 0, false);
        node->runAction(engine::Sequence::create(engine::Show::create(),
            engine::ScaleTo::create(0.2f, sx * 1.2f, sy * 1.2f), engine::ScaleTo::create(0.1f, sx * 0.8f, sy * 0.8f),
            engine::ScaleTo::create(0.1f, sx, sy), shown));
    }
}

void QJModalDialog::onDialogShown()
{
    m_shown = true;
    if (m_onDialogShown)
    {
        engine::RefGuard keep(this);
        // Called through a copy, because the callback may replace or clear the member while it
        // runs.
        const DialogCallback callback = m_onDialogShown;
        callback(this);
    }
}

void QJModalDialog::close(int type)
{
    // The content is disabled before the first show and again once a close begins, so a close at
    // either time does nothing.
    if (!m_content || !m_content->isEnabled())
        return;
    // The closed callback runs in here; whatever it does, the dialog lives until the close is set up.
    engine::RefGuard keep(this);
    // Comes before the closed callback, so a close called from inside it returns at the check
    // above.
    m_content->setEnabled(false, true);
    // Must precede doCloseHide, whose timers run on this same node and would be stopped with the
    // rest.
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    // -1 repeats the type given to show.
    doCloseAnimation(type == -1 ? m_animationType : type);
}

void QJModalDialog::doEventClosed()
{
    if (m_onDialogClose)
    {
        const DialogCallback callback = m_onDialogClose;
        callback(this);
    }
}

void QJModalDialog::doCloseHide()
{
    // Both timers run side by side on the dialog and count from the close, leaving time for the
    // content's closing animation.
    runAction(engine::Sequence::create(engine::DelayTime::create(kCloseHideSeconds), engine::Hide::create()));
    if (m_removeOnClose)
    {
        runAction(engine::Sequence::create(engine::DelayTime::create(kCloseRemoveSeconds),
            engine::RemoveSelf::create(true)));
    }
}

void QJModalDialog::doCloseAnimation(int type)
{
    engine::Node* node = m_content->nodeInstance();
    const float sx = m_content->getSavedScaleX();
    const float sy = m_content->getSavedScaleY();
    // Also drops an unfinished opening sequence, so a dialog closed early never reports itself as
    // shown.
    node->stopAllActions();
    if (type == kQJModalDialogAnimationBackEasedPop)
    {
        m_content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::FadeOut::create(0.5f),
                engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.5f))),
            engine::Hide::create()));
    }
    else if (type == kQJModalDialogAnimationScaleBounce)
    {
        m_content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, sx * 1.3f, sy * 1.3f),
            engine::ScaleTo::create(0.2f, sx * 0.1f, sy * 0.1f), engine::Hide::create()));
    }
}

void QJModalDialog::setClickOutsideClose(bool on)
{
    if (!on)
    {
        setOnClick(TouchCallback());
        return;
    }
    // The dialog stores this handler itself; a strong reference would be a cycle that keeps it
    // alive.
    engine::WeakPtr<QJModalDialog> self(this);
    setOnClick([self](engine::Node*, VKTouchEvent*) {
        if (QJModalDialog* dialog = self.get())
            dialog->invokeOrClose();
    });
}

void QJModalDialog::setKeyEscapeClose(bool on)
{
    if (!on)
    {
        if (m_backKeyToolbar)
        {
            m_backKeyToolbar->removeFromParentAndCleanup(true);
            m_backKeyToolbar = nullptr;
        }
        return;
    }
    // Turning it on twice keeps the existing toolbar instead of adding a second one that would
    // also answer the key.
    if (m_backKeyToolbar)
        return;
    engine::WeakPtr<QJModalDialog> self(this);
    m_backKeyToolbar = QJToolbar::createBackKey([self]() {
        if (QJModalDialog* dialog = self.get())
            dialog->invokeOrClose();
    });
    if (m_backKeyToolbar)
        addChild(m_backKeyToolbar, kBackKeyZOrder);
}

// Looks for the content's back button, then its close button, and acts as if that was clicked, so
// the button's own handler decides what happens. Only without a button that has a click handler
// does the dialog close directly.
void QJModalDialog::invokeOrClose()
{
    engine::RefGuard keep(this);
    engine::Node* content = getContentNode();
    engine::Node* button = content ? VKUtils::findChildByTag(content, kBackButtonTag) : nullptr;
    if (!button && content)
        button = VKUtils::findChildByTag(content, kCloseButtonTag);
    VKBase* base = VKBase::convertToVKBase(button);
    if (base && base->hasOnClick())
    {
        // A disabled or hidden button swallows the request, and the dialog stays open.
        if (base->isEnabled() && VKUtils::isVisibleInParent(button))
        {
            // The handler may remove the button or the whole dialog, so both are held until the
            // click returns.
            engine::RefGuard keepButton(button);
            base->doEventClick(button, nullptr);
        }
        return;
    }
    close(-1);
}

bool QJModalDialog::touchBegan(engine::Touch* touch, engine::EventTouch* event)
{
    if (!touch || !m_content || !isVisible() || !isEnabled())
        return false;
    // A touch outside the content goes to the layer's normal handling, from which the
    // outside-click handler can fire.
    if (!m_content->containsTouchLocation(touch))
        return VKLayer::touchBegan(touch, event);
    // The content lies in front and takes its own touches; one it refused (it is closing) must not reach
    // what lies beneath the dialog.
    return isClickAble();
}
