/*
 * Funnels on-screen button clicks and hardware key releases into one click path. Buttons made by
 * addButton and an accepted back key both end in onMenuButtonClick, which applies the music toggle
 * first and then calls the click callback. The back key looks its button up by tag, so it works on
 * whatever buttons are children at that moment. The times of accepted keys are static, so toolbars
 * compete for one press, and whichever stores the time first shuts the others out for the
 * interval.
 */
#include "framework/dialog/QJToolbar.h"

#include "framework/nodes/VKButton.h"
#include "framework/services/VKUtils.h"
#include "platform/base/Ref.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerKeyboard.h"
#include "platform/scene/Director.h"

#include <algorithm>

bool QJToolbar::s_backKeyEnabled = true;
int64_t QJToolbar::s_keyBackClickedTime = 0;
int64_t QJToolbar::s_keyMenuClickedTime = 0;

namespace
{

// Accepts the key when none was accepted yet or more than the interval has passed, and stores the time.
// Stored times are at least 1, since 0 means "none yet" and the virtual clock starts at 0.
bool acceptKey(int64_t& lastAcceptedMs)
{
    const int64_t now = engine::Clock::monotonicMilliseconds();
    // With the 800 ms interval, a key accepted at 5000 blocks one at 5800 and lets one at 5801
    // through. A refused key leaves the stored time alone, so repeated presses don't extend the
    // block.
    if (lastAcceptedMs != 0 && now - lastAcceptedMs <= QJToolbar::kKeyIntervalMs)
        return false;
    lastAcceptedMs = std::max<int64_t>(now, 1);
    return true;
}

} // namespace

QJToolbar* QJToolbar::create(const ClickCallback& callback)
{
    auto* toolbar = new QJToolbar();
    return engine::autoreleaseIfInitialised(toolbar, toolbar->init(callback));
}

QJToolbar* QJToolbar::createBackKey(const BackKeyFunction& function)
{
    QJToolbar* toolbar = create(ClickCallback());
    if (toolbar)
        toolbar->setOnBackKey(function);
    return toolbar;
}

bool QJToolbar::init(const ClickCallback& callback)
{
    if (!VKLayer::init())
        return false;
    engine::EventListenerKeyboard* listener = engine::EventListenerKeyboard::create();
    // The dispatcher drops the listener with this node; the weak handle covers a release during dispatch.
    engine::WeakPtr<QJToolbar> self(this);
    listener->onKeyReleased = [self](engine::KeyCode key, engine::EventKeyboard* event) {
        if (QJToolbar* toolbar = self.get())
            toolbar->onKeyReleased(key, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    m_clickCallback = callback;
    return true;
}

VKButton* QJToolbar::addButton(const char* file, float x, float y, int tag, float scale, const char* selectedSuffix1,
    const char* selectedSuffix2, int z, int touchPriority)
{
    VKButton* button = VKButton::create(file);
    if (!button)
        return nullptr;
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(selectedSuffix1, selectedSuffix2, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    // The toolbar keeps the button and the button keeps this callback, so a strong handle here
    // would form a cycle that is never released.
    engine::WeakPtr<QJToolbar> self(this);
    button->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
        if (QJToolbar* toolbar = self.get())
            toolbar->onMenuButtonClick(node, event);
    });
    addChild(button, z);
    return button;
}

VKButton* QJToolbar::getButtonByTag(int tag) const
{
    // A child of another type gives null just like a missing one, so callers need a single check.
    return dynamic_cast<VKButton*>(getChildByTag(tag));
}

void QJToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile)
{
    m_musicOnFile = onFile;
    m_musicOffFile = offFile;
}

void QJToolbar::musicButtonStatus()
{
    VKButton* button = getButtonByTag(kMusicButtonTag);
    if (!button)
        return;
    const bool muted = VKUtils::getIsBGMusicMute();
    const std::string& chosen = muted ? m_musicOffFile : m_musicOnFile;
    // Each state falls back by itself: with only an on-picture set, the muted state still shows
    // the default off-picture.
    const char* file = !chosen.empty() ? chosen.c_str() : (muted ? kDefaultMusicOffFile : kDefaultMusicOnFile);
    button->loadSpriteTexture(file, false, true);
}

void QJToolbar::onMenuButtonClick(engine::Node* node, VKTouchEvent* event)
{
    // The callback may remove this toolbar.
    engine::RefGuard keep(this);
    if (node && node->getTag() == kMusicButtonTag)
    {
        // Both settings follow the music's old value, so music on with effects muted becomes both
        // muted, and the next click turns both on.
        const bool mute = !VKUtils::getIsBGMusicMute();
        VKUtils::setIsBGMusicMute(mute);
        VKUtils::setIsEffectMute(mute);
        // Must come after the setters, because the picture is chosen from the stored music
        // setting.
        musicButtonStatus();
    }
    if (m_clickCallback)
        m_clickCallback(node, event);
}

void QJToolbar::onKeyReleased(engine::KeyCode key, engine::EventKeyboard* event)
{
    // Leaving before any time is stored keeps the key available to a visible toolbar.
    if (!VKUtils::isVisibleInParent(this))
        return;
    if (key == engine::KeyCode::Back)
        onBackKey();
    else if (key == engine::KeyCode::Menu)
        onMenuKey();
}

void QJToolbar::onBackKey()
{
    // The choice goes by presence alone: a disabled back button still wins over an enabled home
    // button.
    VKButton* button = getButtonByTag(kBackButtonTag);
    if (!button)
        button = getButtonByTag(kHomeButtonTag);
    if (!button)
        button = getButtonByTag(kCloseButtonTag);
    if (!s_backKeyEnabled)
        return;
    if (!button && !m_backKeyFunction)
        return;
    // Comes after the checks above because it stores the shared time; a toolbar with neither
    // button nor function would otherwise use up the press.
    if (!acceptKey(s_keyBackClickedTime))
        return;
    // The click may remove this toolbar, yet m_backKeyFunction is read afterwards.
    engine::RefGuard keep(this);
    if (button && button->isEnabled() && (m_invisibleBackKey || VKUtils::isVisibleInParent(button)))
        onMenuButtonClick(button, nullptr);
    if (m_backKeyFunction)
    {
        // A copy: the function may replace itself.
        const BackKeyFunction function = m_backKeyFunction;
        function();
    }
}

void QJToolbar::onMenuKey()
{
    // Menu has its own stored time, so a recent back key does not block it.
    if (acceptKey(s_keyMenuClickedTime))
        VKUtils::callaction_void(kMenuKeyAction, "");
}

void QJToolbar::onEnter()
{
    VKLayer::onEnter();
    // The mute setting may have changed while this toolbar was off stage.
    musicButtonStatus();
}
