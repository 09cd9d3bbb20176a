// The main map's buildings, the car, the story button, the butterflies and the fish.
#include "game/mainmap/P101.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/GameManager.h"
#include "game/core/InteractiveAnimation.h"
#include "game/core/Loading.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/TiledMapHelper.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallCar.h"
#include "game/mainmap/HallVelli.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/ScaleTo.h"
#include "platform/actions/Sequence.h"
#include "platform/audio/AudioEngine.h"
#include "platform/clock/Random.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/ParticleSystem.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Runs the main map's tappable parts: buildings, the car and its button, the story button,
// butterflies and fish. initBuilding gives buildings and their boards click handlers that end in
// onBuildingClick, which sends Velli or the car along a path; the path's closing action,
// arriveAtBuilding, then opens the game. The car button goes through walkToCar, getOnCar and
// getOffCar, which keep m_isVelliInCar in step with GameManager. initUI has to run before
// popOffcarButton, because it saves the scale the button returns to. Handlers that call back into
// the scene hold a WeakPtr and do nothing once the scene is gone.
const char* const kOffcarPicture = "game/p101_main/ui/offcar.png";
const char* const kUpcarPicture = "game/p101_main/ui/upcar.png";
const char* const kCarParticle = "particles/p101_car.plist";
const char* const kPointParticle = "particles/point1.plist";
const char* const kButterflyFile = "game/skeleton/p006/butterfly/butterfly";
const char* const kButterflyParts = "game/p006_butterfly/butterfly/parts/";
const char* const kButterflyPaths = "game/p101_main/p101Butterflypath.plist";
// Slot names as well as file name parts: butterflyPictures builds files from them and
// playButterFlyAni cuts the same names out again to find the slots.
const char* const kBodyParts[] = {"body01", "body02", "chuxuy", "chuxuz", "head"};
constexpr int kButtonDebounceMs = 500;
constexpr float kCarPopScale = 1.1f;
constexpr float kCarPopSeconds = 0.1f;
constexpr float kButtonPopSeconds = 0.15f;
constexpr float kFlagScale = 0.45f;
constexpr int kNameSounds = 11;
constexpr int kFishCount = 3;
// Upper limit for a fish's world x in playFishAni; a fish at or beyond it makes no sound.
constexpr float kDesignWidth = 1363.0f;

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// Pads the number to three digits, so game 8 gives "P101:p008_name" and game 11 gives
// "P101:p011_name". Playing and stopping must both go through here, or a name would not be found
// again.
std::string nameSound(int gameNo)
{
    char key[32];
    std::snprintf(key, sizeof(key), "P101:p%03d_name", gameNo);
    return key;
}

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can only match at the very start, so "building_tent"
    // passes and "old_building" does not, without scanning the whole text.
    return text.rfind(prefix, 0) == 0;
}

// Sets the normal and the selected file name along with the texture, so that pressing the button
// does not bring back the earlier picture. A node that is not both a VKBase and a VKSprite is left
// alone.
void setButtonPicture(engine::Node* node, const char* file)
{
    VKBase* base = asBase(node);
    auto* sprite = dynamic_cast<VKSprite*>(node);
    if (!base || !sprite)
        return;
    sprite->loadSpriteTexture(file, false, true);
    base->setNormalFileName(file);
    base->setSelectedFileName(file);
}

// Scales each axis by factor and back, so a mirrored node keeps its mirror.
engine::FiniteTimeAction* popBy(engine::Node* node, float factor, float seconds)
{
    // The scale is read when the action is built, not when it runs, and is taken as the resting
    // size. With factor 1.1 a mirrored node at -1 goes to -1.1 and back to -1. Building a second
    // pop while one is running would take a stretched size as the resting one.
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    return engine::Sequence::create(
        engine::EaseOut::create(engine::ScaleTo::create(seconds, sx * factor, sy * factor), 2.0f),
        engine::EaseOut::create(engine::ScaleTo::create(seconds, sx, sy), 2.0f));
}

} // namespace

// --- Buildings

void P101::initBuilding()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // The handlers live as long as the nodes, so they hold the scene weakly and check it on each
    // tap.
    engine::WeakPtr<P101> self(this);
    for (int index = 0; index < layout->getSubNodeCount(); ++index)
    {
        const char* key = layout->getSubKeyByIndex(index);
        // Buildings are found by key prefix, so a new one in the layout is picked up without a
        // code change, provided that its key starts with "building" and it is a skeleton.
        if (!key || !startsWith(key, "building"))
            continue;
        auto* building = dynamic_cast<VKSkeletonAnimation*>(layout->getSubNodeByIndex(index));
        if (!building)
            continue;
        building->playAnimation("aniIdle", true);
        building->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P101* scene = self.get())
                scene->onBuildingClick(node, event);
        });
        building->noClickMoveEffect();
        // Touches pass on to whatever lies beneath, so several buildings may see the same tap.
        // onBuildingClick settles which one takes it through touchClaimCount.
        building->setTouchSwallowsTouches(false);
        // The board is optional; a building without one still answers to taps on its own body.
        if (VKBase* board = asBase(building->getChildByName("board")))
        {
            board->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
                if (P101* scene = self.get())
                    scene->onBoardClick(node, event);
            });
            board->noClickMoveEffect();
            board->setTouchSwallowsTouches(false);
        }
    }

    auto* tent = layout->getSubSkeleton("building_tent");
    if (!tent)
        return;
    GameManager* manager = GameManager::getInstance();
    char name[32];
    std::snprintf(name, sizeof(name), "tent%d", manager->getTentType());
    // Copied out of the buffer because name is overwritten with the flag path below, while the
    // skin text is needed again as the bone name. Tent type 3 gives "tent3" for both.
    const std::string skin = name;
    if (!tent->setSkin(skin))
        logLine("P101::initBuilding", "tent skin missing: " + skin);
    // Flag types are padded to two digits: type 3 loads "flag03".
    std::snprintf(name, sizeof(name), "game/skeleton/p005/flag/flag%02d", manager->getTentFlagType());
    VKSkeletonAnimation* flag = VKSkeletonAnimation::createWithFile(name);
    if (!flag || !tent->getParent())
    {
        logLine("P101::initBuilding", std::string("flag not loaded: ") + name);
        return;
    }
    // The flag becomes a sibling of the tent, one step higher in z-order, so it draws in front of
    // it. It needs to be in the tree before it is bound to the bone.
    tent->getParent()->addChild(flag, tent->getLocalZOrder() + 1);
    if (!tent->bindNodeToBone(flag, skin, engine::Vec2::ZERO, false, 0.0f, false, 1.0f))
    {
        // Left unbound it would stand at the parent's origin.
        logLine("P101::initBuilding", "tent bone missing: " + skin);
        flag->removeFromParent();
        return;
    }
    flag->playAnimation("aniIdle", true);
    flag->setScale(kFlagScale);
}

// Handles a tap on a building's board. The tap counts only where the board's picture has colour,
// so its transparent corners do not start a walk.
void P101::onBoardClick(engine::Node* board, VKTouchEvent* event)
{
    if (!board || !event || !event->touch)
        return;
    if (!VelliUtils::isClickSpriteHaveColor(board, event->touch->getLocation()))
        return;
    // The null event tells onBuildingClick to skip the building's own hit area, which the board
    // may lie outside of. It also means that the touch is neither ended nor cancelled there.
    onBuildingClick(board->getParent(), nullptr);
}

// Selects a building and starts the walk to it. The order matters: tests that can reject the tap
// come first, then the claim, and only then sound, animation and path. A null event means that the
// caller has already tested the hit.
void P101::onBuildingClick(engine::Node* building, VKTouchEvent* event)
{
    VKLayerJson* layout = getSceneLayout();
    if (!building || !layout || !layout->isEnabled())
        return;
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(building);
    // Two tests, coarse to fine: first the world rectangle of "hitlayer", then the skeleton's
    // "click" area. Failing either returns before the claim, so a building underneath can still
    // take the tap. Without a "hitlayer" neither test is made.
    if (event)
    {
        if (VKBase* hit = asBase(building->getChildByName("hitlayer")))
        {
            if (!event->touch || !hit->getContentRectInWorld().containsPoint(event->touch->getLocation()))
                return;
            if (skeleton && !VelliUtils::isClickInSkeleton(skeleton, "click", event))
                return;
        }
    }
    GameManager* manager = GameManager::getInstance();
    // The first building to get here raises the count from 0 to 1; a further one that sees the
    // same tap finds it nonzero and leaves.
    if (manager->touchClaimCount != 0)
        return;
    ++manager->touchClaimCount;
    engine::Touch* touch = event ? event->touch : nullptr;
    // A second tap on the building already selected must not restart its sound or the walk, so the
    // touch is only used up.
    if (building == m_selectedBuilding.get())
    {
        if (event)
            event->setIsClick(false);
        if (touch)
            layout->cancelThisTouch(touch);
        return;
    }

    engine::Node* board = building->getChildByName("board");
    engine::Node* point = board ? board->getChildByName("point") : nullptr;
    if (skeleton)
    {
        skeleton->playAnimation("aniClick", true);
        if (point)
        {
            point->setVisible(true);
            Common::sound.play("Effect:point");
            // Quick changes between buildings can leave a particle still emitting under the point.
            // A new one is added only if none is active, so they do not pile up.
            bool hasActive = false;
            for (engine::Node* child : point->getChildren())
            {
                auto* particle = dynamic_cast<engine::ParticleSystem*>(child);
                hasActive = hasActive || (particle && particle->isActive());
            }
            if (!hasActive)
            {
                if (ParticleSystemQuadEx* particle = VelliUtils::playParticleInNode(point, kPointParticle,
                                                                                   engine::Vec2::ZERO))
                {
                    // Grouped particles move along with their emitter, so the effect stays on the
                    // board when the map scrolls.
                    particle->setPositionType(engine::ParticleSystem::PositionType::Grouped);
                    // playBuildingIdle only stops the emitter; this flag is what removes the node
                    // after its last particle has faded.
                    particle->setAutoRemoveOnFinish(true);
                }
            }
        }
    }

    const std::string name = building->getName();
    TiledMapHelper* map = TiledMapHelper::getInstance();
    const engine::Vec2 target = map->getBuildingPoint(name);
    const int gameNo = map->getObjectGameNo(name);
    const int itemNo = map->getObjectItemNo(name);
    // Silences the names of the other buildings so that two are not spoken at once. The chosen
    // game's own name is skipped here.
    for (int n = 1; n <= kNameSounds; ++n)
    {
        if (n != gameNo)
            Common::sound.stop(nameSound(n));
    }
    // Stopped separately, since the loop above goes no further than kNameSounds.
    if (gameNo != kCostumeBuilding)
        Common::sound.stop(nameSound(kCostumeBuilding));
    // The sound id and the tap time are kept together for arriveAtBuilding, which works out from
    // them how much of the name is still to be heard.
    m_nameSoundId = Common::sound.play(nameSound(gameNo));
    m_tapTimeMs = VKUtils::millisecond();

    // Has to come before m_selectedBuilding is overwritten, or the old building would keep its
    // click animation and particles.
    if (engine::Node* previous = m_selectedBuilding.get())
        playBuildingIdle(previous);
    m_selectedBuilding = building;
    if (VKSkeletonAnimation* tip = m_clickTip.get())
    {
        // Running actions are stopped first so that they cannot work against the fade. The tip
        // removes itself after 0.2 seconds.
        tip->stopAllActions();
        tip->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    }
    // Cleared at once, though the tip is still fading, so the next tap does not start a second
    // fade on it.
    m_clickTip = nullptr;

    engine::WeakPtr<P101> self(this);
    // The game and item numbers are captured by value because the walk ends long after this call
    // has returned.
    auto* arrive = engine::CallFunc::create([self, gameNo, itemNo]() {
        if (P101* scene = self.get())
            scene->arriveAtBuilding(gameNo, itemNo);
    });
    // Whoever is visible does the moving: the car when Velli sits in it, otherwise Velli on foot.
    // Both get the same closing action.
    if (m_isVelliInCar && m_car)
        m_car->findPath(target, arrive);
    else if (m_velli)
        m_velli->findPath(target, arrive);
    if (event)
        event->setIsClick(false);
    if (touch)
        layout->endThisTouch(touch);
}

// Runs at the end of the path. It waits until the building's name has been spoken in full and then
// changes scene.
void P101::arriveAtBuilding(int gameNo, int itemNo)
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // Input is switched off so that no other building can be chosen during the wait.
    layout->setEnabled(false, true);
    // Only the tent game has its item number shifted: item 2 is passed as 2 for any other game and
    // as 2 plus kTentDataOffset for the tent.
    const int data = itemNo + (gameNo == kTentGame ? kTentDataOffset : 0);
    const float sinceTap = static_cast<float>(VKUtils::millisecond() - m_tapTimeMs) / 1000.0f;
    // Time already spent walking is taken off the sound's length. A name of 2.0 seconds tapped 1.5
    // seconds ago leaves 0.5 to wait; a longer walk gives a negative value and the scene changes
    // immediately.
    const float remaining = engine::AudioEngine::getInstance().getDuration(m_nameSoundId) - sinceTap;
    if (m_velli && m_velli->velliSkeleton)
        m_velli->velliSkeleton->playAnimation("aniHappy", true);
    if (m_car && m_car->getSeatedVelli() && m_car->getSeatedVelli()->velliSkeleton)
        m_car->getSeatedVelli()->velliSkeleton->playAnimation("aniHappy", true);
    const int scene = GameManager::getGameNumber(gameNo);
    // The number itself travels in the pointer's bits. It is not an address, so the receiver must
    // cast it back and never dereference it.
    void* opaque = reinterpret_cast<void*>(static_cast<std::intptr_t>(data));
    if (remaining > 0.0f)
        layout->runActionDelay(remaining, [scene, opaque]() { Loading::gotoScene(scene, opaque); });
    else
        Loading::gotoScene(scene, opaque);
}

// Undoes what onBuildingClick started on a building that is no longer selected.
void P101::playBuildingIdle(engine::Node* building)
{
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(building);
    if (!skeleton)
        return;
    // Only the click animation is replaced; a building playing something else carries on
    // undisturbed.
    if (skeleton->getPlayingAnimationName(0) == "aniClick")
        skeleton->playAnimation("aniIdle", true);
    engine::Node* board = skeleton->getChildByName("board");
    engine::Node* point = board ? board->getChildByName("point") : nullptr;
    if (!point)
        return;
    // Visible, so the stopped particles die out where they are.
    point->setVisible(true);
    // An empty child list must be caught here, because back() on an empty vector is undefined.
    if (point->getChildrenCount() == 0)
        return;
    if (auto* particle = dynamic_cast<engine::ParticleSystem*>(point->getChildren().back()))
        particle->stopSystem();
}

// --- The user interface of buildings and car

void P101::initUI()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    const engine::Vec2& origin = getDesignOrigin();
    const bool isWide = Common::isWideScreenDevice();
    engine::WeakPtr<P101> self(this);

    if (VKBase* ui = asBase(layoutNode("uiLayer")))
        ui->followNode(getTopLayer(), engine::Vec2::ZERO, true, true);

    if (engine::Node* read = layoutNode("readButton"))
    {
        // On screens that are not wide the design origin is taken off, which moves the button by
        // that margin.
        if (!isWide)
            read->setPosition(read->getPosition() - origin);
        if (VKBase* base = asBase(read))
        {
            base->setOnClick([](engine::Node*, VKTouchEvent*) {
                Common::sound.play("Common:button");
                VKUtils::openVelliStory(nullptr);
            });
        }
        // Hidden unless three things hold: the language is not English, the store is not on the
        // first list, and the channel is not on the second. One match in either list is enough to
        // hide it.
        bool isShown = false;
        if (ConfigLanguageSetting::instance()->getCurLanguageName() != "English")
        {
            const std::string store = VKUtils::getPlatformStoreName();
            const std::string channel = VKUtils::getZentorChannel();
            const bool isHiddenStore = store == "360" || store == "China_Telecom" || store == "review" ||
                                       store == "huaweicn" || store == "XIAOMI";
            const bool isHiddenChannel =
                channel == "OPPO" || channel == "VIVO" || channel == "HUAWEI_GAME" || channel == "XIAOMI";
            isShown = !isHiddenStore && !isHiddenChannel;
        }
        read->setVisible(isShown);
    }

    if (engine::Node* offcar = layoutNode("offcar"))
    {
        if (VKBase* base = asBase(offcar))
        {
            if (!isWide)
                offcar->setPosition(offcar->getPosition() + origin);
            // Saved after the shift above, so the stored position is the final one.
            // popOffcarButton later reads the stored scale.
            base->saveCurrentPosition();
            base->saveCurrentScale();
            base->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
                if (P101* scene = self.get())
                    scene->onOffcarBtnClick(node, event);
            });
        }
        // The picture shows what a tap will do, so it follows GameManager's state, which can
        // already be "in the car" when the map opens.
        setButtonPicture(offcar, GameManager::getInstance()->isVelliInCar() ? kOffcarPicture : kUpcarPicture);
    }
    initLevelBar();
}

// Shows the car button on land and hides it in the river, where onOffcarBtnClick would refuse to
// let Velli out anyway. Checking visibility first keeps repeated calls from restarting the
// animation.
void P101::onCarInLand(bool isOnLand)
{
    engine::Node* offcar = layoutNode("offcar");
    if (!offcar)
        return;
    if (isOnLand && !offcar->isVisible())
        InteractiveAnimation::showDelay(offcar, 0, 0.0f);
    else if (!isOnLand && offcar->isVisible())
        InteractiveAnimation::hideNotCleanUp(offcar, 4);
}

void P101::popOffcarButton(const char* picture)
{
    engine::Node* offcar = layoutNode("offcar");
    VKBase* base = asBase(offcar);
    if (!base)
        return;
    setButtonPicture(offcar, picture);
    // Uses the saved scale and not the current one, so a pop that starts during another still ends
    // at the right size.
    const float sx = base->getSavedScaleX();
    const float sy = base->getSavedScaleY();
    offcar->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::ScaleTo::create(kButtonPopSeconds, sx * kCarPopScale, sy * kCarPopScale), 2.0f),
        engine::EaseOut::create(engine::ScaleTo::create(kButtonPopSeconds, sx, sy), 2.0f)));
}

void P101::walkToCar()
{
    if (!m_velli || !m_car || !m_moveLayer || !m_car->getParent())
        return;
    // The car's position is relative to its own parent, so it goes through world space into the
    // space of m_moveLayer before it is used as a walking target.
    const engine::Vec2 carPoint =
        m_moveLayer->convertToNodeSpace(m_car->getParent()->convertToWorldSpace(m_car->getPosition()));
    engine::WeakPtr<P101> self(this);
    m_velli->findPath(carPoint, engine::CallFunc::create([self]() {
        P101* scene = self.get();
        // Velli may have got into the car by the time the walk ends; getting in twice would repeat
        // the sound and the pop.
        if (!scene || scene->m_isVelliInCar)
            return;
        scene->getOnCar(true);
        scene->popOffcarButton(kOffcarPicture);
    }));
}

// A tap on the parked car does the same as the car button while Velli is on foot; during a ride it
// is ignored.
void P101::onStopCarClick(engine::Node*, VKTouchEvent*)
{
    if (m_isVelliInCar)
        return;
    walkToCar();
    cancelClickEffect();
}

void P101::onOffcarBtnClick(engine::Node*, VKTouchEvent*)
{
    // Limits the button to one press per 500 milliseconds, so a double tap does not get Velli out
    // and straight back in.
    if (!VKUtils::canClick("offcarbtn", kButtonDebounceMs))
        return;
    Common::sound.play("Common:button");
    if (!m_isVelliInCar)
    {
        cancelClickEffect();
        walkToCar();
        return;
    }
    // Not in the river, nor while driving between land and river.
    if (!m_car || m_car->isInRiver() || m_car->getActionByTag(MoveBase::kTagJump))
        return;
    getOffCar();
    popOffcarButton(kUpcarPicture);
    cancelClickEffect();
}

// Makes the car swell and shrink for 0.2 seconds with input off. A tap in that time could start
// another pop, which would take the swollen scale as the car's normal size.
void P101::popCar()
{
    VKLayerJson* layout = getSceneLayout();
    VKBase* offcar = asBase(layoutNode("offcar"));
    if (layout)
        layout->setEnabled(false, false);
    if (offcar)
        offcar->setEnabled(false, false);
    if (!m_car)
        return;
    engine::WeakPtr<P101> self(this);
    m_car->runAction(engine::Sequence::create(popBy(m_car, kCarPopScale, kCarPopSeconds),
        engine::CallFunc::create([self]() {
            // The scene is fetched again through the weak pointer, and layout and button are
            // looked up anew, because all of them may have gone while the action ran.
            P101* scene = self.get();
            if (!scene)
                return;
            if (VKLayerJson* sceneLayout = scene->getSceneLayout())
                sceneLayout->setEnabled(true, false);
            if (VKBase* button = asBase(scene->layoutNode("offcar")))
                button->setEnabled(true, false);
        })));
}

// Puts Velli in the car. With effects false only the state changes, without sound, particles or
// pop.
void P101::getOnCar(bool effects)
{
    if (!m_car || !m_velli)
        return;
    GameManager::getInstance()->setVelliIsInCar(true);
    m_isVelliInCar = true;
    m_velli->setVisible(false);
    m_car->engineStart();
    // The car stops taking taps during the ride; getOffCar turns them on again so that the parked
    // car can be tapped.
    m_car->setEnabled(false, true);
    // Velli is hidden but still follows the car, and so is at the car's place when shown again.
    m_velli->followNode(m_car, engine::Vec2::ZERO, false, false);
    if (!effects)
        return;
    Common::sound.play("Common:03");
    VelliUtils::playParticle(m_velli, kCarParticle, engine::Vec2::ZERO);
    popCar();
}

void P101::getOffCar()
{
    if (!m_car || !m_velli)
        return;
    GameManager::getInstance()->setVelliIsInCar(false);
    m_isVelliInCar = false;
    m_velli->setVisible(true);
    // Velli takes over the car's land or river state, since the ride may have ended somewhere
    // other than where it began.
    m_velli->setIsInRiver(m_car->isInRiver());
    m_car->engineEnd();
    m_car->stopMoving();
    m_car->setEnabled(true, true);
    // Following ends here; otherwise Velli would be pulled along whenever the car moved.
    m_velli->followNode(nullptr, engine::Vec2::ZERO, false, false);
    VelliUtils::playParticle(m_velli, kCarParticle, engine::Vec2::ZERO);
    Common::sound.play("Common:04");
    popCar();
}

// --- Butterflies and fish

std::vector<std::string> P101::butterflyPictures(int a, int b)
{
    const int set = (a == 4 || a == 5) ? 2 : 3;
    std::vector<std::string> pictures;
    char name[64];
    for (const char* part : kBodyParts)
    {
        std::snprintf(name, sizeof(name), "cloth%03d_%s.png", set, part);
        pictures.push_back(name);
    }
    std::snprintf(name, sizeof(name), "cloth%d_%d_chibangy.png", b, a);
    pictures.push_back(name);
    std::snprintf(name, sizeof(name), "cloth%d_%d_chibangz.png", b, a);
    pictures.push_back(name);
    return pictures;
}

void P101::playButterFlyAni()
{
    if (!m_moveLayer)
        return;
    std::vector<std::vector<engine::Vec2>> paths;
    for (auto& path : VKUtils::readBezierPonitsFromPlist(kButterflyPaths, 10.0f, 8))
    {
        // Paths with fewer than two points are dropped, because playButterFlyMoveAni refuses them
        // and the butterfly would then hang still and never be removed.
        if (path.size() >= 2)
            paths.push_back(std::move(path));
    }
    if (paths.empty())
        return;
    VKSkeletonAnimation* butterfly = VKSkeletonAnimation::createWithFile(kButterflyFile);
    if (!butterfly)
    {
        logLine("P101::playButterFlyAni", std::string("skeleton not loaded: ") + kButterflyFile);
        return;
    }
    butterfly->playAnimation("aniFly", true);
    butterfly->setScale(kButterflyScale);
    const int a = engine::Random::randomInt(1, 6);
    const int b = engine::Random::randomInt(1, 5);
    for (const std::string& file : butterflyPictures(a, b))
    {
        // Takes off ".png" and keeps what follows the last underscore: "cloth2_5_chibangy.png"
        // becomes "cloth2_5_chibangy" and then the slot name "chibangy".
        const std::string stem = file.substr(0, file.size() - 4);
        const std::string slot = stem.substr(stem.rfind('_') + 1);
        engine::Slot* found = butterfly->findSlot(slot);
        // Slots without an attachment have no picture to replace and are skipped.
        if (found && found->getAttachment())
            butterfly->setSlotTexture(slot, kButterflyParts + file, "RGBA8888", false);
    }
    m_moveLayer->addChild(butterfly, kButterflyZOrder);
    const std::vector<engine::Vec2>& path = paths[engine::Random::randomInt(0, static_cast<int>(paths.size()) - 1)];
    // Must come before the move starts, because the path is shifted to wherever the butterfly
    // stands. The random offset spreads the starts across the map.
    butterfly->setPosition(engine::Vec2(path.front().x + static_cast<float>(engine::Random::randomInt(-200, 4000)), 0.0f));
    playButterFlyMoveAni(butterfly, path, kButterflySpeed);
}

// Flies a node along the points at constant speed and removes it at the end. The points are taken
// by value because they are shifted here.
void P101::playButterFlyMoveAni(engine::Node* node, std::vector<engine::Vec2> points, float speed)
{
    if (!node || points.size() < 2 || speed <= 0.0f)
        return;
    // Moves the whole path so that it begins at the node. If the path starts at (100, 300) and the
    // node is at (600, 0), each point moves by (500, -300).
    const engine::Vec2 shift = node->getPosition() - points.front();
    for (engine::Vec2& point : points)
        point += shift;
    std::vector<engine::FiniteTimeAction*> steps;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const engine::Vec2 from = points[i - 1];
        const engine::Vec2 to = points[i];
        // Turns the node before each leg. A leg to the right or straight up gets a negative x
        // scale, one to the left a positive; taking the absolute value first keeps the size. The
        // raw pointer is valid because the node itself runs this action.
        steps.push_back(engine::CallFunc::create([node, from, to]() {
            const float scale = std::fabs(node->getScaleX());
            node->setScaleX(to.x >= from.x ? -scale : scale);
        }));
        // Time is distance over speed, so a leg of 300 units at speed 100 takes 3 seconds and long
        // legs are not flown faster.
        steps.push_back(engine::MoveTo::create(from.distance(to) / speed, to));
    }
    steps.push_back(engine::RemoveSelf::create());
    node->runAction(engine::Sequence::create(steps));
}

// Plays one random fish and then schedules itself again, so a single call keeps the fish going for
// the life of the layout.
void P101::playFishAni()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    char name[16];
    std::snprintf(name, sizeof(name), "fish%d", engine::Random::randomInt(1, kFishCount));
    if (VKSkeletonAnimation* fish = layout->getSubSkeleton(name))
    {
        fish->playAnimation("aniIdle", false);
        // A fish without a parent gets -1, which fails the range test below, so it stays silent.
        const float x = fish->getParent() ? fish->getParent()->convertToWorldSpace(fish->getPosition()).x : -1.0f;
        if (x > 0.0f && x < kDesignWidth)
        {
            Common::sound.play("P009:sfx_06");
            Common::sound.play("P009:sfx_07", 0.0f, 1.0f, false, nullptr, 1.0f);
        }
    }
    engine::WeakPtr<P101> self(this);
    // The next turn comes 3 to 8 seconds later, even when no fish of the drawn name was found.
    layout->runActionDelay(3.0f + 5.0f * engine::Random::random01(), [self]() {
        if (P101* scene = self.get())
            scene->playFishAni();
    });
}
