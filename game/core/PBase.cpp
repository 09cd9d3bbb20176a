/*
 * Builds the shared frame of a scene and runs it from entry to finish. init measures the design
 * area and makes the layers first, because the buttons and the menu are hung in them, then lets
 * getGameNumber pick the controls. Once the entry transition ends, ads, music and counters start.
 * A derived scene calls initSceneJson before countDownAction and initNextButton before
 * showNextButton, since the later call finds nothing to work on otherwise. screenSnapShot,
 * finishGame and onExit share m_screenshotTaken, which marks a capture not yet saved, and
 * finishGame sets m_hasFinishedGame, which silences the back key.
 */
#include "game/core/PBase.h"

#include "framework/dialog/QJPopupMenu.h"
#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/VelliUtils.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/RotateTo.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/actions/Spawn.h"
#include "platform/log/Log.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <initializer_list>

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr float kDesignWidth = engine::Director::kDesignWidth;
// The watermark's horizontal squeeze: the finish popup shows a centred 4:3 crop (1024 of 1363) stretched.
constexpr float kCaptureIconSqueeze = 0.75128394f;
// 189.5 is the left edge of the centred crop, (1363 - 1024) / 2 = 169.5, plus a margin of 20, so
// the icon stays inside the part the popup shows, as far from its left edge as from the bottom.
constexpr float kCaptureIconX = 189.5f;
constexpr float kCaptureIconY = 20.0f;
constexpr const char* kSkipParticleFile = "particles/skip.plist";
// Stores and channels without the rate entry.
constexpr const char* kNoRateStores[] = {"Huawei_InTouch", "Huawei_Store", "China_Telecom", "review"};
constexpr const char* kNoRateChannels[] = {"OPPO", "XIAOMI"};
// A store search for the maker's other apps (a placeholder link).
constexpr const char* kMoreGamesLink = "https://store.example.com/search?q=pub:example";

void logLine(const char* function, const std::string& message)
{
    // The message goes in as an argument and not as the format, so a percent sign in a file name
    // is printed as it stands.
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, message.c_str());
}

bool isOneOf(int n, std::initializer_list<int> numbers)
{
    for (int number : numbers)
    {
        if (number == n)
            return true;
    }
    return false;
}

// The analytics suffix of a game: "_free", "_pack", or null for the numbers that report nothing. extraFree is
// one more number counted as free (0 for none).
const char* analyticsSuffix(GameNumber n, int extraFree)
{
    // The extra number lets one event cover a scene outside the fixed lists: "gameIn" passes the
    // costume scene, while the back, finish and win events pass kite flying.
    if (isOneOf(n, {1, 2, 4, 5, 8, 10}) || (extraFree != 0 && n == extraFree))
        return "_free";
    // With the list above, this covers 1 to 11 without overlap. Another number reports only when
    // it equals extraFree.
    if (isOneOf(n, {3, 6, 7, 9, 11}))
        return "_pack";
    return nullptr;
}

void sendGameEvent(const char* base, GameNumber n, int extraFree, const std::string& gameName)
{
    const char* suffix = analyticsSuffix(n, extraFree);
    // Must come before the concatenation, because adding a null pointer to a std::string is
    // undefined.
    if (!suffix)
        return;
    // Game 3 with base "gameWin" gives "gameWin_pack"; game 4 gives "gameWin_free". The game's
    // name travels as the event's value.
    const std::string event = std::string(base) + suffix;
    VKUtils::umengEvent1(event.c_str(), gameName.c_str());
}

bool hasRateEntry()
{
    // Both names are compared exactly, case included, and one match in either list is enough to
    // drop the entry.
    const std::string store = VKUtils::getPlatformStoreName();
    for (const char* name : kNoRateStores)
    {
        if (store == name)
            return false;
    }
    const std::string channel = VKUtils::getZentorChannel();
    for (const char* name : kNoRateChannels)
    {
        if (channel == name)
            return false;
    }
    return true;
}

// Disabled at once, then up out of sight in 0.2 s and hidden.
void slideButtonAway(VKButton* button)
{
    // Ends a wiggle or slide still running, which would otherwise go on moving the button against
    // the new action.
    button->stopAllActions();
    // A wiggle stopped halfway leaves the button tilted by up to 10 degrees, so the angle is put
    // back by hand.
    button->setRotation(0.0f);
    button->setEnabled(false, false);
    // The target is counted from the saved position, not the current one, so a button caught in
    // mid-slide still ends exactly 400 above its place. The position must therefore have been
    // saved when the button was made.
    button->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.2f, button->getSavedPosition() + engine::Vec2(0.0f, 400.0f)),
        engine::Hide::create()));
}

void setSqueezeClick(VKButton* button)
{
    button->setClickAniType(VKButton::kClickAniSqueeze);
    button->noClickMoveEffect();
}

} // namespace

std::string PBase::getGameName() const
{
    return Common::getGameName(getGameNumber());
}

bool PBase::init()
{
    if (!VKLayer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    m_windowSize = director->getWinSize();

    // Made before any control, because initBackButton, initPopupMenu and initNextButton add to
    // m_topButtonLayer without checking it.
    m_topLayer = VKLayer::create();
    m_topButtonLayer = VKLayer::create();
    m_bottomLayer = VKLayer::create();
    if (!m_topLayer || !m_topButtonLayer || !m_bottomLayer)
        return false;
    // Records where the layers rest while nothing has moved them yet.
    m_topLayer->saveCurrentPosition();
    m_topButtonLayer->saveCurrentPosition();
    m_bottomLayer->saveCurrentPosition();
    addChild(m_topLayer, kTopLayerZOrder);
    addChild(m_topButtonLayer, kTopButtonLayerZOrder);
    addChild(m_bottomLayer, kBottomLayerZOrder);

    if (Common::isWideScreenDevice())
    {
        m_designSize = engine::Size(kDesignWidth, engine::Director::kDesignHeight);
        // The side margins are split evenly: a window 1663 wide gives an origin of (1663 - 1363) /
        // 2 = 150, so the design area runs from 150 to 1513.
        m_designOrigin = engine::Vec2((m_windowSize.width - kDesignWidth) * 0.5f, 0.0f);
    }
    else
    {
        m_designSize = director->getVisibleSize();
        m_designOrigin = director->getVisibleOrigin();
    }
    m_designRect = engine::Rect(m_designOrigin.x, m_designOrigin.y, m_designSize.width, m_designSize.height);

    const GameNumber number = getGameNumber();
    // The home scene leaves here, so it gets no banner placeholder, menu or back button, and the
    // getters for these answer null.
    if (number == GameNumberHome)
    {
        if (QJToolbar* backKey = QJToolbar::createBackKey([]() { VKUtils::callaction_void(16, ""); }))
            addChild(backKey);
        return true;
    }
    initAdsBanner();
    if (number == GameNumberMainMap)
        initPopupMenu();
    else
        initBackButton();
    return true;
}

void PBase::onEnterTransitionDidFinish()
{
    VKLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    // Only the engine's caches: nothing here refers to the scene.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([]() {
        VKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        engine::Director::getInstance()->purgeCachedData();
    })));
    const GameNumber number = getGameNumber();
    // These are the same numbers for which the "gameIn" event below is sent, so the stored count
    // and the analytics agree. Change both together.
    if ((number >= 1 && number <= 11) || number == GameNumberCostume)
    {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        store.setIntegerForKey("gameInCount", store.getIntegerForKey("gameInCount", 0) + 1);
    }
    sendGameEvent("gameIn", number, GameNumberCostume, getGameName());
}

void PBase::onExit()
{
    // The flag is cleared on saving, here and in finishGame, so one capture is not saved a second
    // time when the scene leaves after a finished game.
    if (m_screenshotTaken)
    {
        VKUtils::saveLastScreenShot(false, false);
        m_screenshotTaken = false;
    }
    VKLayer::onExit();
    VKUtils::hideAds();
}

void PBase::initSceneJson(const char* file)
{
    // Only a successful load sets the pointer, so after a failed one the scene may call again with
    // another file.
    if (m_sceneLayout)
        return;
    VKLayerJson* layout = VKLayerJson::create(file);
    if (!layout)
    {
        // A std::string must not be built from a null pointer, hence the empty text for a null
        // file.
        logLine("PBase::initSceneJson", std::string("layout not loaded: ") + (file ? file : ""));
        return;
    }
    // A layer ignores its anchor point by default and would be placed by its lower left corner.
    // With this off, the 0.5 anchor below really centres it.
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(m_windowSize.width * 0.5f, m_windowSize.height * 0.5f);
    addChild(layout, 0);
    // The scene's child list keeps the layout alive; this member only watches it and turns null
    // when the layout goes.
    m_sceneLayout = layout;
}

void PBase::playGameBgMusic()
{
    const GameNumber n = getGameNumber();
    const char* key = nullptr;
    if (isOneOf(n, {1, 2, 5, 6, 16}))
        key = "BGM:bgm3";
    else if (isOneOf(n, {9, 10}))
        key = "BGM:bgm4";
    else if (isOneOf(n, {13, 14, 15}))
        key = "BGM:bgm1";
    else if (isOneOf(n, {3, 4, 7, 8, 11}))
        key = "BGM:bgm2";
    // A number in none of the lists leaves the current music as it is; nothing is stopped here.
    if (key)
        Common::sound.playBackgroundMusic(key);
}

void PBase::onNextButtonClick(engine::Node*, VKTouchEvent*)
{
    Common::sound.play("Common:button1");
}

void PBase::onBackClick()
{
    // The button and the back key both end up here, so they share one time window and a quick
    // press of both switches the scene once.
    if (!VKUtils::canClick("back", 500))
        return;
    // Stopping comes before the click sound, which would otherwise be cut off at once.
    Common::sound.stopAll();
    VKUtils::stopAllEffect();
    Common::sound.play("Common:button1");
    sendGameEvent("gameBack", getGameNumber(), GameNumberKiteFlying, getGameName());
    Loading::gotoScene(GameNumberMainMap, nullptr);
}

void PBase::initBackButton()
{
    if (m_backButton)
        return;
    VKButton* button = VKButton::create("button/back.png");
    if (!button)
    {
        logLine("PBase::initBackButton", "no back button");
        return;
    }
    const engine::Size size = button->getContentSize();
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Position means the button's centre, so half its size is added to a margin of 10 from the
    // left and top edges. With an origin of 150 and a button 100 wide, x is 150 + 50 + 10 = 210.
    button->setPosition(m_designOrigin.x + size.width * 0.5f + 10.0f,
        m_designRect.getMaxY() - 10.0f - size.height * 0.5f);
    button->setTag(kBackButtonTag);
    engine::WeakPtr<PBase> self(this);
    button->setOnClick([self](engine::Node*, VKTouchEvent*) {
        if (PBase* scene = self.get())
            scene->onBackClick();
    });
    setSqueezeClick(button);
    m_topButtonLayer->addChild(button, kBackButtonZOrder);
    // Saved only after the position is set, because slideButtonAway measures its target from it.
    button->saveCurrentProperties();
    m_backButton = button;

    // The key does what the button does: nothing while the button is hidden or disabled, or once the game is
    // finished (the finish popup keeps the result).
    QJToolbar* backKey = QJToolbar::createBackKey([self]() {
        PBase* scene = self.get();
        if (!scene || scene->m_hasFinishedGame)
            return;
        VKButton* back = scene->m_backButton.get();
        if (back && back->isEnabled() && VKUtils::isVisibleInParent(back))
            scene->onBackClick();
    });
    if (backKey)
        m_topButtonLayer->addChild(backKey);
}

void PBase::hideBackButton()
{
    VKButton* button = m_backButton.get();
    if (!button)
        return;
    // Disabling the button silences the back key as well, since the key's handler asks isEnabled.
    // There is no test for an earlier hide: a second call repeats the move to the same spot.
    slideButtonAway(button);
}

void PBase::initPopupMenu()
{
    if (m_popupMenu)
        return;
    engine::WeakPtr<PBase> self(this);
    QJPopupMenu* menu = QJPopupMenu::create([self](engine::Node* node, VKTouchEvent* event) {
        if (PBase* scene = self.get())
            scene->onPopupMenuClick(node, event);
    });
    if (!menu)
    {
        logLine("PBase::initPopupMenu", "no popup menu");
        return;
    }
    menu->setAutoCloseMenu(true);
    if (VKButton* main = menu->setMainButton("button/menu.png", m_designOrigin.x + 60.0f,
            m_designRect.getMaxY() - 60.0f, kMenuButtonTag, 1.0f, nullptr, nullptr, 100, 0))
        setSqueezeClick(main);
    // Adding an item may give null, so the click style is applied only to a button that was really
    // made.
    const auto item = [](VKButton* button) {
        if (button)
            setSqueezeClick(button);
    };
    // The items carry no handler of their own. Clicks come through the menu's callback to
    // onPopupMenuClick, which tells them apart by tag, so a new item needs its own tag and a case
    // there.
    item(menu->addHorizontalButton("button/home.png", kMenuHomeTag, 1.0f, nullptr, nullptr, 0));
    item(menu->addVerticalButton("button/music_on.png", kMenuMusicTag, 1.0f, nullptr, nullptr, 0));
    item(menu->addVerticalButton("button/camera.png", kMenuCameraTag, 1.0f, nullptr, nullptr, 0));
    // Asked once, while the menu is built; the entry does not come or go later in the scene's
    // life.
    if (hasRateEntry())
        item(menu->addVerticalButton("button/rate.png", kMenuRateTag, 1.0f, nullptr, nullptr, 0));
    if (VKUtils::isMoreGameEnabled())
        item(menu->addFixedVerticalButton("button/moregame.png", kMenuMoreGamesTag, 1.0f, nullptr, nullptr, 0));
    menu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    menu->saveCurrentPosition();
    m_topButtonLayer->addChild(menu, kMenuZOrder);
    m_popupMenu = menu;
}

void PBase::onPopupMenuClick(engine::Node* node, VKTouchEvent*)
{
    if (!node)
        return;
    // The music tag has no case and falls to the default, so a click on it does nothing in this
    // method.
    switch (node->getTag())
    {
    case kMenuCameraTag:
        // A capture with its dialog is heavier than a plain click, so the window is 2 s instead of
        // the back button's 500 ms.
        if (VKUtils::canClick("camera", 2000))
            showSnapshot(nullptr);
        break;
    case kMenuRateTag:
        showInfoDialog();
        break;
    case kMenuMoreGamesTag: {
        const CommonTemplate* row = CommonTemplate::Tem("Google:THIS_APP_ID");
        // A missing table row gives an empty id, and the dialog is still asked for.
        const std::string appId = row ? row->Value : std::string();
        VKUtils::showMoreGameDialog(appId.c_str(), kMoreGamesLink);
        break;
    }
    case kMenuButtonTag:
        Common::sound.play("Common:button");
        break;
    // Switches directly, without the debounce, the stopping of sounds and the back event of
    // onBackClick.
    case kBackButtonTag:
        Common::sound.play("Common:button");
        Loading::gotoScene(GameNumberMainMap, nullptr);
        break;
    case kMenuHomeTag:
        Common::sound.play("Common:button");
        Loading::gotoScene(GameNumberHome, nullptr);
        break;
    default:
        break;
    }
}

void PBase::initNextButton()
{
    if (m_nextButton)
        return;
    VKButton* button = VKButton::create("button/next.png");
    if (!button)
    {
        logLine("PBase::initNextButton", "no next button");
        return;
    }
    const engine::Size size = button->getContentSize();
    // The anchor lies 0.7 up the button, so 0.3 of its height is above it, which is why the
    // position below subtracts size.height * 0.3. At a height of 100 the anchor is 40 below the
    // window's top and the upper edge 10 below it. The wiggle turns about this point.
    button->setAnchorPoint(engine::Vec2(0.5f, 0.7f));
    button->setPosition(m_windowSize.width - size.width * 0.5f - m_designOrigin.x - 10.0f,
        m_windowSize.height - size.height * 0.3f - 10.0f);
    engine::WeakPtr<PBase> self(this);
    button->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
        if (PBase* scene = self.get())
            scene->onNextButtonClick(node, event);
    });
    button->setVisible(false);
    setSqueezeClick(button);
    m_topButtonLayer->addChild(button, kNextButtonZOrder);
    // The saved place is where showNextButton lands and where showNextHint draws, so it must be
    // final before either runs.
    button->saveCurrentPosition();
    m_nextButton = button;
}

bool PBase::showNextButton()
{
    VKButton* button = m_nextButton.get();
    if (!button)
        return false;
    // hideNextButton disables the button at once, so a show during its slide out passes this test
    // and brings the button back.
    if (button->isVisible() && button->isEnabled())
        return false;
    // Asked last, so a call refused above does not use up the 500 ms window.
    if (!VKUtils::canClick("nextShow", 500))
        return false;
    button->setEnabled(true, false);
    // Drops a slide out still running, whose closing Hide would make the button vanish again.
    button->stopAllActions();
    const engine::Vec2 saved = button->getSavedPosition();
    engine::WeakPtr<VKButton> weakButton(button);
    // The particles start where the button lands, in its parent.
    auto particles = engine::CallFunc::create([weakButton]() {
        VKButton* next = weakButton.get();
        if (!next || !next->getParent())
            return;
        // The particle system plays its own "Effect:skip" sound.
        VelliUtils::playParticle(next, kSkipParticleFile, engine::Vec2::ZERO);
    });
    // One wiggle lasts 0.8 s and ends upright, so it can be repeated without a jump.
    auto wiggle = engine::Sequence::create(engine::RotateTo::create(0.2f, 10.0f),
        engine::RotateTo::create(0.4f, -10.0f), engine::RotateTo::create(0.2f, 0.0f));
    // Place comes before Show, so the button is not seen at its rest position first. It drops from
    // 300 above to 10 below its place in 0.2 s, settles in 0.1 s, then throws particles and
    // wiggles twice: 0.3 + 2 * 0.8 = 1.9 s in all.
    button->runAction(engine::Sequence::create(engine::Place::create(saved + engine::Vec2(0.0f, 300.0f)),
        engine::Show::create(), engine::MoveTo::create(0.2f, saved - engine::Vec2(0.0f, 10.0f)),
        engine::MoveTo::create(0.1f, saved), particles, engine::Repeat::create(wiggle, 2)));
    return true;
}

void PBase::showNextHint()
{
    VKButton* button = m_nextButton.get();
    if (!button || !button->getParent())
        return;
    VKSprite* hint = VKSprite::create("button/nexthint.png");
    if (!hint)
    {
        logLine("PBase::showNextHint", "no next hint");
        return;
    }
    // Uses the saved place, because the button itself has only just begun its slide and may be far
    // above.
    hint->setPosition(button->getSavedPosition());
    hint->setScale(10.0f);
    hint->setOpacity(0);
    button->getParent()->addChild(hint, button->getLocalZOrder() + 1);
    // Shrinks from 10 to 0.15 in 1 s while it fades in for 0.5 s and out for 0.5 s. Both end
    // together with the removal below, so the three times must change together.
    hint->runAction(engine::Spawn::create(engine::ScaleTo::create(1.0f, 0.15f),
        engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f))));
    hint->runActionDelayRemoveSelf(1.0f);
}

void PBase::showNextButtonWithTip()
{
    // The hint follows only an accepted show, so repeated calls do not pile up rings.
    if (showNextButton())
        showNextHint();
}

void PBase::hideNextButton()
{
    VKButton* button = m_nextButton.get();
    // A button already sliding out is disabled, so a second call does not restart the slide.
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    slideButtonAway(button);
}

void PBase::countDownAction()
{
    countDownAction(kCountDownFile, engine::Vec2::ZERO);
}

void PBase::countDownAction(const char* file, const engine::Vec2&)
{
    VKLayerJson* sceneLayout = m_sceneLayout.get();
    if (!sceneLayout)
    {
        logLine("PBase::countDownAction", "no scene layout");
        // The finish hook runs on each failure path too; a scene that begins its play there would
        // otherwise wait for ever.
        runCountDownFinishNextStep();
        return;
    }
    VKLayerJson* countDown = VKLayerJson::create(file);
    if (!countDown)
    {
        logLine("PBase::countDownAction", std::string("layout not loaded: ") + (file ? file : ""));
        runCountDownFinishNextStep();
        return;
    }
    countDown->setIgnoreAnchorPointForPosition(false);
    countDown->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size area = sceneLayout->getContentSize();
    countDown->setPosition(area.width * 0.5f, area.height * 0.5f);
    sceneLayout->addChild(countDown, kCountDownZOrder);

    Common::sound.play("Common:countdown");
    engine::WeakPtr<PBase> self(this);
    engine::WeakPtr<VKLayerJson> weakCountDown(countDown);
    VKActionTimeline* played = countDown->playAnimationOnly("countDown", false, false, nullptr,
        [self, weakCountDown](VKActionTimeline* timeline) {
            timeline->setLastFrameCallFunc([self, weakCountDown]() {
                // The layout goes before the hook runs, so the scene begins its play without the
                // countdown on top. Both pointers are tested apart, as either object may be gone
                // by then.
                if (VKLayerJson* layout = weakCountDown.get())
                    layout->removeFromParent();
                if (PBase* scene = self.get())
                    scene->onCountDownActionFinish();
            });
        });
    if (!played)
    {
        logLine("PBase::countDownAction", std::string("no timeline in ") + (file ? file : ""));
        // The layout was added before the timeline was tried, so it has to be taken off again or
        // it would stay over the scene.
        countDown->removeFromParent();
        runCountDownFinishNextStep();
        return;
    }
    Common::sound.play("Common:12");
    // With the one played just above, this makes four sounds, at 0, 1, 2 and 3 s. The delays run
    // on the scene layout, not on the countdown, so removing the countdown does not silence those
    // still to come.
    for (float delay : {1.0f, 2.0f, 3.0f})
    {
        sceneLayout->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
            engine::CallFunc::create([]() { Common::sound.play("Common:12"); })));
    }
}

void PBase::runCountDownFinishNextStep()
{
    engine::WeakPtr<PBase> self(this);
    // Run as an action and not called directly, so the caller of countDownAction finishes its own
    // work before the hook runs, as it does when the animation plays.
    runAction(engine::CallFunc::create([self]() {
        if (PBase* scene = self.get())
            scene->onCountDownActionFinish();
    }));
}

void PBase::onScreenSnapShotBefore()
{
    if (QJPopupMenu* menu = m_popupMenu.get())
        menu->setVisible(false);
    if (engine::LayerColor* placeholder = m_bannerPlaceholder.get())
        placeholder->setVisible(false);
    if (VKButton* back = m_backButton.get())
        back->setVisible(false);
    // Opacity is used instead of visibility because showNextButton and hideNextButton read
    // isVisible as state. Setting it visible afterwards would also reveal a next button not yet
    // shown.
    if (VKButton* next = m_nextButton.get())
        next->setOpacity(0);
    VKUtils::hideAds();
}

void PBase::onScreenSnapShotAfter()
{
    if (QJPopupMenu* menu = m_popupMenu.get())
        menu->setVisible(true);
    if (engine::LayerColor* placeholder = m_bannerPlaceholder.get())
        placeholder->setVisible(true);
    if (VKButton* back = m_backButton.get())
        back->setVisible(true);
    if (VKButton* next = m_nextButton.get())
        next->setOpacity(255);
    showGameAds();
}

void PBase::screenSnapShot()
{
    onScreenSnapShotBefore();
    float frameWidth = engine::Director::getInstance()->getFrameSize().width;
    // The width is a divisor below, so zero must not get through.
    if (frameWidth <= 0.0f)
    {
        logLine("PBase::screenSnapShot", "no frame width, design width taken");
        frameWidth = kDesignWidth;
    }
    engine::Sprite* icon = engine::Sprite::create("appIcon.png");
    if (icon)
    {
        icon->setAnchorPoint(engine::Vec2::ZERO);
        icon->setPosition(m_designOrigin.x + kCaptureIconX, kCaptureIconY);
        // Undoes the stretch between design units and screen pixels: on a frame 2726 wide the
        // scale is 1363 / 2726 = 0.5 upright and 0.5 * 0.7513, about 0.376, across. The popup's
        // horizontal stretch then restores the icon's shape.
        icon->setScaleX(kDesignWidth / frameWidth * kCaptureIconSqueeze);
        icon->setScaleY(kDesignWidth / frameWidth);
        addChild(icon, kCaptureOverlayZOrder);
    }
    else
    {
        logLine("PBase::screenSnapShot", "no app icon");
    }
    // Set only on success and never cleared here, so a failed capture leaves an earlier pending
    // one still to be saved.
    if (VKUtils::captureScreen(this, false))
        m_screenshotTaken = true;
    if (icon)
        icon->removeFromParent();
    // Runs whether or not the capture worked, so the hidden controls come back either way.
    onScreenSnapShotAfter();
}

void PBase::finishGame(int stars)
{
    const GameNumber number = getGameNumber();
    const std::string name = getGameName();
    sendGameEvent("gameFinish", number, GameNumberKiteFlying, name);
    if (stars == 3)
        sendGameEvent("gameWin", number, GameNumberKiteFlying, name);
    // A capture still pending is saved before the popup is made, and the cleared flag keeps onExit
    // from saving it again.
    if (m_screenshotTaken)
    {
        VKUtils::saveLastScreenShot(false, false);
        m_screenshotTaken = false;
    }
    // Set before the popup appears, so a back key press cannot leave the scene from under it.
    m_hasFinishedGame = true;
    // Kite flying shows the popup of kite making, while the events above keep the scene's own
    // number.
    showFinishPopup(stars, number == GameNumberKiteFlying ? GameNumberKiteMaking : number);

    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // Counts finishes over all games and runs: the fifth one stores 5 and sends "time_5".
    const int times = store.getIntegerForKey("finishGameTimeCount", 0) + 1;
    store.setIntegerForKey("finishGameTimeCount", times);
    VKUtils::umengEvent1("gameTime", ("time_" + std::to_string(times)).c_str());
    // The date is part of the key, so the first finish of a day finds nothing stored and later
    // ones that day skip the block. dayCount therefore counts days with a finished game, not days
    // in a row: the third such day sends "day_3".
    const std::string dayKey = VKUtils::getSystemYMD() + "Passed";
    if (!store.getBoolForKey(dayKey, false))
    {
        const int days = store.getIntegerForKey("dayCount", 0) + 1;
        store.setIntegerForKey("dayCount", days);
        store.setBoolForKey(dayKey, true);
        VKUtils::umengEvent1("gameDay", ("day_" + std::to_string(days)).c_str());
    }
    VKUtils::hideAds();
}

void PBase::showFinishPopup(int stars, GameNumber popupGame)
{
    // One above the top button layer's 1002 gives 1003, so the popup covers the buttons. If it
    // cannot be made, the game still counts as finished and the counters in finishGame are raised
    // all the same.
    if (P021* popup = P021::create(stars, popupGame))
        popup->show(this, m_topButtonLayer->getLocalZOrder() + 1);
}
