// The main map's hearts, level bar, level board and level-up popup.
#include "game/mainmap/P101.h"

#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "game/core/CarLevelupTemplate.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/MessageTemplate.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallCar.h"
#include "game/mainmap/HallKite.h"
#include "game/mainmap/HallVelli.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/JumpBy.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/nodes/ProgressTo.h"
#include "platform/nodes/Sprite.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

// Takes hearts earned in a game from Velli to the level bar and shows what they unlock.
// checkFinishGame starts playHeartFlyAni, whose last heart calls addLevelValue; that fills the bar
// and, on a new level, opens the popup through showLevelUpPop. GameManager holds the true totals,
// while m_shownLevel holds the level on display, and the difference between the two is how a
// level-up is noticed. initLevelBar must run first, since it creates m_progress. The level board
// and the popup advance through callbacks at the end of each layout animation.
const char* const kHeartPicture = "game/ui/heart_Get.png";
const char* const kLevelNumFormat = "game/p101_main/ui/car/levelNum%02d.png";
const char* const kIconFormat = "game/p101_main/ui/car/icon%02d.png";
constexpr int kBoardDebounceMs = 500;
// Filling speed of the bar: a quarter of the circle takes half a second.
constexpr float kFillPercentPerSecond = 50.0f;
constexpr float kHeartFirstWait = 0.5f;
constexpr float kHeartSpacing = 0.1f;
constexpr float kHeartFlightSeconds = 1.0f;
constexpr float kFinishParticleDelay = 1.0f;
constexpr float kPopupRemoveDelay = 0.1f;
constexpr int kKiteGame = 1;
constexpr int kWorkshopGame = 8;

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// Fills one number into a picture or node name: 3 in "car%d" gives "car3". The format must hold
// exactly one int placeholder, and results over 95 characters are cut off.
std::string numbered(const char* format, int n)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}

// A missing row gives an empty text, so the label turns blank and the caller needs no check.
std::string message(const char* key)
{
    const MessageTemplate* row = MessageTemplate::Tem(key);
    return row ? row->Text : std::string();
}

void showPicture(engine::Node* node, const std::string& file)
{
    auto* sprite = dynamic_cast<VKSprite*>(node);
    if (!sprite)
        return;
    sprite->loadSpriteTexture(file.c_str(), false, true);
}

void showText(engine::Node* node, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::Label*>(node))
        label->setString(text);
}

void showNode(engine::Node* node, bool isVisible)
{
    if (node)
        node->setVisible(isVisible);
}

void enableNode(engine::Node* node, bool enabled)
{
    if (VKBase* base = asBase(node))
        base->setEnabled(enabled, true);
}

} // namespace

// Puts the number into a translated text without handing that text to printf, so a wrong
// placeholder in a translation cannot read arguments that do not exist. "%d of 100%%" with 5
// becomes "5 of 100%".
std::string P101::fillNumber(const std::string& text, int number)
{
    std::string out;
    bool isFilled = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A percent sign at the very end has no partner and is copied as it is.
        if (text[i] == '%' && i + 1 < text.size())
        {
            if (text[i + 1] == '%')
            {
                out += '%';
                ++i;
                continue;
            }
            // Only the first "%d" is filled; later ones stay in the text as written.
            if (text[i + 1] == 'd' && !isFilled)
            {
                out += std::to_string(number);
                isFilled = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Hearts needed to reach the given level. A missing row or a number of zero or less gives 1, so
// callers can divide by the result.
float P101::needHearts(int level)
{
    const CarLevelupTemplate* row = CarLevelupTemplate::Tem(std::to_string(level));
    return row && row->NeedHeartNum > 0 ? static_cast<float>(row->NeedHeartNum) : 1.0f;
}

// --- The level bar

void P101::initLevelBar()
{
    const engine::Vec2& origin = getDesignOrigin();
    // The design margin is added on wide screens and subtracted on others. This is relative to the
    // current place, so it must happen once only.
    if (engine::Node* bar = layoutNode("levelProgressLayer"))
        bar->setPosition(bar->getPosition() + (Common::isWideScreenDevice() ? origin : -origin));
    engine::WeakPtr<P101> self(this);
    if (VKBase* back = asBase(layoutNode("levelProgressback2")))
    {
        back->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P101* scene = self.get())
                scene->onLevelBoardClick(node, event);
        });
    }
    auto* barSprite = dynamic_cast<VKSprite*>(layoutNode("levelProgressBack"));
    // A layout sprite cannot be drawn as a partial circle, so its picture is loaded again for a
    // radial timer that takes its place.
    engine::Sprite* picture = barSprite ? engine::Sprite::create(barSprite->getSpriteFileName()) : nullptr;
    if (picture && barSprite->getParent())
    {
        m_progress = engine::ProgressTimer::create(picture);
        m_progress->setType(engine::ProgressTimer::Type::Radial);
        // Position, anchor, scale and z-order are copied so that the timer covers the same spot as
        // the sprite, which is then hidden.
        m_progress->setPosition(barSprite->getPosition());
        m_progress->setAnchorPoint(barSprite->getAnchorPoint());
        m_progress->setScaleX(barSprite->getScaleX());
        m_progress->setScaleY(barSprite->getScaleY());
        barSprite->getParent()->addChild(m_progress, barSprite->getLocalZOrder());
        barSprite->setVisible(false);
    }
    else
    {
        // m_progress is not created in this case, which is why setLevelValue and addLevelValue
        // test it.
        logLine("P101::initLevelBar", "no levelProgressBack picture");
    }
    m_levelNum = dynamic_cast<VKSprite*>(layoutNode("levelNum"));
    // Comes last because it needs both the timer and m_levelNum.
    setLevelValue();
}

// Brings number, icon and bar to GameManager's values at once, without animation. addLevelValue is
// the animated counterpart.
void P101::setLevelValue()
{
    GameManager* manager = GameManager::getInstance();
    const int level = manager->getGameLevel();
    if (m_levelNum)
        showPicture(m_levelNum, numbered(kLevelNumFormat, level));
    m_shownLevel = level;
    showPicture(layoutNode("icon"), numbered(kIconFormat, manager->getCurDecoCarId()));
    m_shownHearts = manager->getHeartNum();
    if (m_progress)
    {
        // The share of hearts towards the next level: 30 hearts with 40 needed gives 75 percent.
        // At the top level there is no next row, so the bar is simply full.
        const float percent = level >= GameManager::kMaxGameLevel
                                  ? 100.0f
                                  : static_cast<float>(m_shownHearts) / needHearts(level + 1) * 100.0f;
        m_progress->setPercentage(percent);
    }
}

// Animates the bar from what it shows to GameManager's current values. Nothing happens once the
// top level is on display.
void P101::addLevelValue()
{
    if (m_shownLevel >= GameManager::kMaxGameLevel || !m_progress)
        return;
    GameManager* manager = GameManager::getInstance();
    const int level = manager->getGameLevel();
    // a is where the bar stands now and b where it must end, measured against the level that
    // GameManager already has.
    const float a = m_progress->getPercentage();
    const float b = level >= GameManager::kMaxGameLevel
                        ? 100.0f
                        : static_cast<float>(manager->getHeartNum()) / needHearts(level + 1) * 100.0f;
    if (level == m_shownLevel)
    {
        // Same level, so one fill is enough: from 25 to 75 percent takes 50 / 50 = 1 second. The
        // lower limit of 0 keeps the duration from going negative when the bar is already past b.
        m_progress->runAction(engine::ProgressTo::create(std::max(b - a, 0.0f) / kFillPercentPerSecond, b));
        return;
    }
    Common::sound.play("P101:p101_levelup1");
    // Set before the animation begins, so another call while the bar is filling does not see the
    // same level-up again.
    m_shownLevel = level;
    engine::WeakPtr<P101> self(this);
    // A level-up fills the bar to the end, changes the number, drops to zero and fills to the new
    // share. From 80 percent with b at 30 this takes 0.4 seconds, then 0.6 after the drop.
    m_progress->runAction(engine::Sequence::create(
        engine::ProgressTo::create(std::max(100.0f - a, 0.0f) / kFillPercentPerSecond, 100.0f),
        engine::CallFunc::create([self, level]() {
            P101* scene = self.get();
            if (!scene)
                return;
            if (scene->m_levelNum)
                showPicture(scene->m_levelNum, numbered(kLevelNumFormat, level));
            scene->showLevelUpPop();
        }),
        engine::ProgressTo::create(0.0f, 0.0f),
        engine::ProgressTo::create(level >= GameManager::kMaxGameLevel ? 0.0f : b / kFillPercentPerSecond, b)));
}

// --- Hearts

void P101::checkFinishGame()
{
    // The main map's own number stands for "no game to settle", so opening the map in any other
    // way gives no hearts.
    GameManager* manager = GameManager::getInstance();
    if (manager->lastFinishedGame == GameNumberMainMap)
        return;
    // Copied because the field is reset at the end of this method, well before the delayed action
    // below reads it.
    const GameNumber finished = manager->lastFinishedGame;
    playHeartFlyAni(m_velli, manager->getTempHeartNum(), 0.0f);
    manager->addHeartNumTemp(0);
    VKLayerJson* layout = getSceneLayout();
    engine::WeakPtr<P101> self(this);
    if (layout)
    {
        // A second later, the thing changed by the finished game gets a burst of particles: the
        // kite, the tent or the car. Other games end here without one.
        layout->runActionDelay(kFinishParticleDelay, [self, finished]() {
            P101* scene = self.get();
            if (!scene)
                return;
            engine::Node* inside = nullptr;
            const char* file = "particles/p101_change1.plist";
            if (finished == kKiteGame)
            {
                inside = scene->m_velli ? scene->m_velli->kite.get() : nullptr;
                file = "particles/p101_change2.plist";
            }
            else if (finished == kTentGame)
            {
                inside = scene->layoutNode("building_tent");
            }
            else if (finished == kWorkshopGame)
            {
                inside = scene->m_car;
            }
            else
            {
                return;
            }
            if (inside)
                VelliUtils::playParticleInNode(inside, file, engine::Vec2::ZERO);
        });
    }
    // Marks the result as used, so a second call does not fly the hearts again.
    manager->lastFinishedGame = GameNumberMainMap;
}

// Credits the hearts at once and then shows them flying. The total is therefore right even if the
// player leaves before they land; only the bar waits for the last one.
void P101::playHeartFlyAni(engine::Node* from, int count, float delay)
{
    if (!from || !from->getParent())
        return;
    GameManager::getInstance()->addHeartNum(count);
    // Start and target belong to different parents, so both pass through world space into this
    // scene's own space, where the hearts are added.
    const engine::Vec2 start = from->getParent()->convertToWorldSpace(from->getPosition());
    engine::Node* icon = layoutNode("icon");
    engine::WeakPtr<P101> self(this);
    for (int i = 0; i < count; ++i)
    {
        VKSprite* heart = VKSprite::create(kHeartPicture);
        if (!heart)
        {
            logLine("P101::playHeartFlyAni", std::string("picture not loaded: ") + kHeartPicture);
            continue;
        }
        heart->setPosition(convertToNodeSpace(start));
        addChild(heart, kHeartZOrder);
        // Held weakly because the particle is a child of the heart and can be gone before the
        // actions that use it.
        engine::WeakPtr<engine::Node> trail;
        if (ParticleSystemQuadEx* particle =
                VelliUtils::playParticleInNode(heart, "particles/velliIn.plist", engine::Vec2::ZERO))
        {
            // Hidden until the heart takes off, so no trail gathers while it waits its turn.
            particle->setVisible(false);
            trail = particle;
        }
        // Without an icon the heart jumps on the spot, and the landing steps still run.
        engine::Vec2 target = heart->getPosition();
        if (icon && icon->getParent())
            target = convertToNodeSpace(icon->getParent()->convertToWorldSpace(icon->getPosition()));
        // A random arc between -500 and 50 for each heart spreads them out; negative heights bend
        // the flight downwards. All of them still end at the target.
        const float height = -500.0f + 550.0f * engine::Random::random01();
        const bool isLast = i == count - 1;
        const bool isFirst = i == 0;
        // Runs as each heart lands. The first shakes the board and the last fills the bar, so
        // several hearts cause one shake and one fill.
        auto* land = engine::CallFunc::create([self, trail, isLast, isFirst]() {
            P101* scene = self.get();
            if (!scene)
                return;
            if (auto* particle = dynamic_cast<engine::ParticleSystem*>(trail.get()))
                particle->stopSystem();
            Common::sound.play("Common:heartfly");
            // Looked up again on landing, since the icon found at the start may no longer be
            // there.
            if (engine::Node* target = scene->layoutNode("icon"))
            {
                const engine::Size& size = target->getContentSize();
                if (ParticleSystemQuadEx* burst = VelliUtils::playParticleInNode(target, "particles/heart.plist",
                        engine::Vec2(size.width / 2, size.height / 2)))
                    burst->setAutoRemoveOnFinish(true);
            }
            if (isLast)
                scene->addLevelValue();
            if (isFirst && scene->getSceneLayout())
                scene->getSceneLayout()->playAnimationFramesOnly("LevelBoardShake", false, false, nullptr, nullptr);
        });
        // Hearts leave one after another: with no delay, heart 0 takes off after 0.5 seconds and
        // heart 3 after 0.8, each flying for 1 second. The heart is removed only after its landing
        // action has run.
        heart->runAction(engine::Sequence::create(engine::Hide::create(), engine::DelayTime::create(delay),
            engine::Show::create(), engine::DelayTime::create(kHeartFirstWait + kHeartSpacing * i),
            engine::CallFunc::create([trail]() {
                if (engine::Node* particle = trail.get())
                    particle->setVisible(true);
                Common::sound.play("Common:fly");
            }),
            engine::JumpTo::create(kHeartFlightSeconds, target, height, 1), land, engine::RemoveSelf::create()));
    }
}

// --- The level board

void P101::closeLevelBoard()
{
    VKLayerJson* layout = getSceneLayout();
    // Cleared before the animation starts, because the callbacks of both board animations read it
    // to learn whether the board is meant to be open.
    m_isLevelBoardShown = false;
    if (!layout)
        return;
    // The idle loop runs on the same layout and would otherwise carry on beneath the closing
    // animation.
    layout->stopActionByTag(kLevelBoardIdleTag);
    engine::WeakPtr<P101> self(this);
    VelliUtils::playLayoutAnimationOnce(layout, "LevelBoardOut", [self]() {
        P101* scene = self.get();
        // A board opened again during "Out" stays.
        if (scene && !scene->m_isLevelBoardShown)
            showNode(scene->layoutNode("levelBoard"), false);
    });
}

// Opens or closes the board. Its contents are filled in anew at each opening, so they match the
// level and hearts of that moment.
void P101::onLevelBoardClick(engine::Node*, VKTouchEvent*)
{
    if (!VKUtils::canClick("levelBoard", kBoardDebounceMs))
        return;
    Common::sound.play("Common:button1");
    if (m_isLevelBoardShown)
    {
        closeLevelBoard();
        return;
    }
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // A key not yet stored reads as true, so the event is sent at the first opening and not again
    // after the false is written.
    if (store.getBoolForKey(kFirstClickLevelKey, true))
    {
        VKUtils::umengEvent0("main_level");
        store.setBoolForKey(kFirstClickLevelKey, false);
    }
    // The top level has no next car or heart goal, so a closing message replaces that part of the
    // board.
    if (m_shownLevel >= GameManager::kMaxGameLevel)
    {
        showNode(layoutNode("level"), false);
        showNode(layoutNode("max"), true);
        showText(layoutNode("maxText"), message("p101:levelboardmax"));
    }
    else
    {
        showNode(layoutNode("level"), true);
        showNode(layoutNode("max"), false);
        showText(layoutNode("carText"), message("p101:levelboardcar"));
        // With 40 hearts needed and 25 collected the text says 15. The limit of 0 avoids a
        // negative number when there are more hearts than needed.
        const int need = std::max(static_cast<int>(needHearts(m_shownLevel + 1)) -
                                  GameManager::getInstance()->getHeartNum(), 0);
        showText(layoutNode("heartText"), fillNumber(message("p101:levelboardheart"), need));
        // Shows the car of the next level, the one being collected for.
        showPicture(layoutNode("caricon"), numbered(kIconFormat, m_shownLevel + 1));
    }
    showNode(layoutNode("levelBoard"), true);
    m_isLevelBoardShown = true;
    VKLayerJson* layout = getSceneLayout();
    engine::WeakPtr<P101> self(this);
    VelliUtils::playLayoutAnimationOnce(layout, "LevelBoardIn", [self]() {
        P101* scene = self.get();
        // Closed during "In": no idle loop on a closed board.
        if (!scene || !scene->m_isLevelBoardShown || !scene->getSceneLayout())
            return;
        // The tag is how closeLevelBoard finds this loop again to stop it.
        if (VKActionTimeline* idle =
                scene->getSceneLayout()->playAnimationFramesOnly("LevelBoardIdle", false, true, nullptr, nullptr))
            idle->setTag(kLevelBoardIdleTag);
    });
}

// --- The level-up popup

void P101::showLevelUpPop()
{
    const int level = GameManager::getInstance()->getGameLevel();
    VKLayerJson* popup = VKLayerJson::create(kLevelUpFile);
    if (!popup)
    {
        logLine("P101::showLevelUpPop", std::string("no layout: ") + kLevelUpFile);
        return;
    }
    const engine::Size& window = getWindowSize();
    // With the anchor counted, half the window's width and height puts the popup in the middle.
    popup->setIgnoreAnchorPointForPosition(false);
    popup->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    popup->setPosition(engine::Vec2(window.width / 2, window.height / 2));
    // Of all the car and level nodes only the pair for the new level stays visible: at level 3
    // these are "car3" and "level3". Counting starts at 2, the lowest level one can rise to.
    for (int n = 2; n <= GameManager::kMaxGameLevel; ++n)
    {
        showNode(popup->getSubNode(numbered("car%d", n)), n == level);
        showNode(popup->getSubNode(numbered("level%d", n)), n == level);
    }
    VKUtils::umengEvent1("level", std::to_string(level).c_str());
    showText(popup->getSubNode("getcarText"), message("p101:unlocknewcar"));
    showText(popup->getSubNode("getitemText"), message("p101:unlocknewitem"));
    showText(popup->getSubNode("Text"), message("p101:gotocargame"));
    showPicture(popup->getSubNode("icon"), numbered("game/p101_main/ui/car/iconcar%d.png", level));

    engine::WeakPtr<P101> self(this);
    if (VKBase* mask = popup->getSubBase("mask"))
    {
        mask->setClickAble(true);
        mask->setEnabled(true, false);
        mask->noClickMoveEffect();
        // A tap anywhere on the mask works like "next", but only while that button is enabled.
        // Taps during the opening animation or after "next" are thus ignored.
        mask->setOnClick([self](engine::Node*, VKTouchEvent*) {
            P101* scene = self.get();
            VKLayerJson* shown = scene ? scene->m_levelUpPopup.get() : nullptr;
            VKBase* next = shown ? shown->getSubBase("next") : nullptr;
            if (next && next->isEnabled())
                scene->onLevelUpNext();
        });
    }
    if (VKBase* board = popup->getSubBase("carboardui"))
    {
        board->setClickAble(true);
        // Off until levelupOut has finished; onLevelUpNext turns it on just before the car board
        // comes in.
        board->setEnabled(false, true);
        board->noClickMoveEffect();
    }
    addChild(popup, kPopupZOrder);
    // Set before any handler can run, since onLevelUpNext and closeLevelUpBoard get the popup from
    // here.
    m_levelUpPopup = popup;
    Common::sound.play("Common:popup");

    if (VKBase* next = popup->getSubBase("next"))
    {
        engine::Node* node = popup->getSubNode("next");
        // Starts from the saved position and not the current one, and takes off the design margin.
        node->setPositionX(next->getSavedPosition().x - getDesignOrigin().x);
        next->setSavedScaleX(1.0f);
        next->setSavedScaleY(1.0f);
        next->setOnClick([self](engine::Node*, VKTouchEvent*) {
            if (P101* scene = self.get())
            {
                // Filters double taps on the button itself; the mask relies on the enabled state
                // instead.
                if (VKUtils::canClick("next", kBoardDebounceMs))
                    scene->onLevelUpNext();
            }
        });
    }
    if (VKBase* ok = popup->getSubBase("ok"))
    {
        ok->setOnClick([self](engine::Node*, VKTouchEvent*) {
            if (P101* scene = self.get())
                scene->onLevelUpOk();
        });
    }
    if (VKBase* cancel = popup->getSubBase("cancel"))
    {
        cancel->setOnClick([self](engine::Node*, VKTouchEvent*) {
            if (P101* scene = self.get())
                scene->onLevelUpCancel();
        });
    }
    // All three begin disabled, so no stage can be skipped while an animation is still playing.
    enableNode(popup->getSubNode("next"), false);
    enableNode(popup->getSubNode("ok"), false);
    enableNode(popup->getSubNode("cancel"), false);
    VKUtils::hideAds();

    // The popup may be removed before its animation ends, so the callbacks hold it weakly.
    engine::WeakPtr<VKLayerJson> weakPopup(popup);
    VelliUtils::playLayoutAnimationOnce(popup, "levelupIn", [weakPopup]() {
        VKLayerJson* shown = weakPopup.get();
        if (!shown)
            return;
        shown->playAnimationFramesOnly("levelupIdle", false, true, nullptr, nullptr);
        enableNode(shown->getSubNode("next"), true);
    });
    if (ParticleSystemQuadEx* particle =
            VelliUtils::playParticle(popup, "particles/levelup.plist", engine::Vec2::ZERO))
    {
        // Top centre of the window, so the particles start from the upper edge.
        particle->setPosition(engine::Vec2(window.width / 2, window.height));
        m_levelUpParticle = particle;
    }
}

// Second stage: leaves the level-up picture and brings in the board that offers the new car.
void P101::onLevelUpNext()
{
    VKLayerJson* popup = m_levelUpPopup.get();
    if (!popup)
        return;
    Common::sound.play("Common:button");
    // Disabled first, which also silences the mask, so the closing animation cannot be started
    // twice.
    enableNode(popup->getSubNode("next"), false);
    if (auto* particle = dynamic_cast<engine::ParticleSystem*>(m_levelUpParticle.get()))
        particle->stopSystem();
    // The idle animation loops without end and has to stop before levelupOut moves the same nodes.
    popup->stopAllAnimation();
    engine::WeakPtr<VKLayerJson> weakPopup(popup);
    VelliUtils::playLayoutAnimationOnce(popup, "levelupOut", [weakPopup]() {
        VKLayerJson* shown = weakPopup.get();
        if (!shown)
            return;
        enableNode(shown->getSubNode("carboardui"), true);
        Common::sound.play("P101:p101_levelup2");
        // Started from inside the first callback so that the board comes in only after the picture
        // has left. "ok" and "cancel" wait for the end of this animation in turn.
        VelliUtils::playLayoutAnimationOnce(shown, "CarBoardIn", [weakPopup]() {
            if (VKLayerJson* board = weakPopup.get())
            {
                enableNode(board->getSubNode("ok"), true);
                enableNode(board->getSubNode("cancel"), true);
            }
        });
    });
}

// Plays the board out and removes the popup. Both answers come through here and differ only in
// whether the workshop opens afterwards.
void P101::closeLevelUpBoard(bool toWorkshop)
{
    VKLayerJson* popup = m_levelUpPopup.get();
    if (!popup)
        return;
    // Board and mask stop taking taps first, so nothing more can be pressed during the closing
    // animation.
    enableNode(popup->getSubNode("carboardui"), false);
    enableNode(popup->getSubNode("mask"), false);
    engine::WeakPtr<VKLayerJson> weakPopup(popup);
    VelliUtils::playLayoutAnimationOnce(popup, "CarBoardOut", [weakPopup, toWorkshop]() {
        VKLayerJson* shown = weakPopup.get();
        if (!shown)
            return;
        // Waits 0.1 seconds after the animation, then changes scene if asked to, and removes the
        // popup last because it is the node that runs this sequence.
        shown->runAction(engine::Sequence::create(engine::DelayTime::create(kPopupRemoveDelay),
            engine::CallFunc::create([toWorkshop]() {
                if (toWorkshop)
                    Loading::gotoScene(kWorkshopGame, nullptr);
            }),
            engine::RemoveSelf::create()));
    });
}

void P101::onLevelUpOk()
{
    closeLevelUpBoard(true);
}

void P101::onLevelUpCancel()
{
    // showLevelUpPop hid the ads; they are asked for again here because the player stays on the
    // map, while "ok" leaves it.
    showGameAds();
    closeLevelUpBoard(false);
}
