/*
 * Assembles the main map from its layout, moves the picture layers into one parallax node and
 * turns touches into scrolling or walking. init builds in a fixed order, parallax first, because
 * the scroll limits depend on the world width measured there. Afterwards the parallax position is
 * the state shared by drags, eases, the camera follow and the intro pan, and a new touch on the
 * map stops a running ease or follow. A tap goes to the walker's path search and, if a walk
 * begins, shows a ring and starts the per-frame follow. Velli's place and the scroll position
 * outlive the scene in the managers: the destructor saves them, and the next init reads them back.
 */
#include "game/mainmap/P101.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/PLoader.h"
#include "game/core/TiledMapHelper.h"
#include "game/core/VelliUtils.h"
#include "game/mainmap/HallCar.h"
#include "game/mainmap/HallKite.h"
#include "game/mainmap/HallModel.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelManager.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/FadeTo.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/Touch.h"
#include "platform/log/Log.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/nodes/TMXTiledMap.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{

// initModels indexes this array with ModelName values, so the order must match that enum,
// beginning at zero. The same words form the skeleton paths in asyncLoadSceneResource.
const char* const kFriendNames[] = {"boy", "dragon", "alien", "primitive", "vampire", "wolf", "zombie"};
// Names the scheduled updateBg callback; scheduling, unscheduling and the isFollowingWalker query
// must all use this same key.
const char* const kFollowKey = "updateBg";
const char* const kTipFile = "game/skeleton/p101/circle";
const float kTipFadeSeconds = 0.2f;

// Constructed during static initialisation, so the scene's two static functions are tied to its
// game number without a call from elsewhere in this code.
const PLoader g_p101Loader(GameNumberMainMap, P101::createSceneNode, P101::asyncLoadSceneResource);

const char* const kLogTag = "P101";

VKBase* asBase(engine::Node* node)
{
    return VKBase::convertToVKBase(node);
}

// Accepts null, so callers can pass an expired weak pointer's value directly. The node stays in
// the tree for the 0.2 second fade and then removes itself, which is why callers forget it at
// once.
void fadeAndRemove(engine::Node* node)
{
    if (!node)
        return;
    // Running actions go first so that none competes with the fade; skeleton playback is not an
    // action and needs its own stop.
    node->stopAllActions();
    if (auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(node))
        skeleton->stopAllAnimation();
    node->runAction(engine::Sequence::create(engine::FadeOut::create(kTipFadeSeconds), engine::RemoveSelf::create()));
}

// Depth by height, as the walkers keep it.
int depthFor(const engine::Node* layer, float y)
{
    // Truncation comes before the factor of ten: in a layer 768 high, y 200.5 gives 567, then
    // 5670. A lower y gives a larger order, so nodes nearer the bottom draw in front.
    return static_cast<int>(layer->getContentSize().height - y) * 10;
}

} // namespace

engine::Node* P101::createSceneNode(void* data)
{
    auto* scene = new P101();
    // Stored before init runs, so the data is already readable during initialisation.
    scene->setUserData(data);
    return engine::autoreleaseIfInitialised(scene, scene->init());
}

void P101::asyncLoadSceneResource()
{
    VKLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr);
    for (const char* name : kFriendNames)
    {
        // For "boy" this gives "game/skeleton/npc/boy/boyside", to which the two extensions are
        // added. No callback is passed, so nothing here waits for or reports the result.
        const std::string base = std::string("game/skeleton/npc/") + name + "/" + name + "side";
        VKSkeletonDataCache::getInstance()->addSkeletonDataAsync(base + ".json", base + ".atlas", nullptr, nullptr);
    }
    VKSkeletonDataCache::getInstance()->addSkeletonDataAsync("game/skeleton/velli/velli.json",
                                                       "game/skeleton/velli/velli.atlas", nullptr, nullptr);
}

void P101::initSceneJson(const char* file)
{
    PBase::initSceneJson(file);
}

void P101::logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", function, text.c_str());
}

// Gives null when there is no layout at all, so callers need only one check for both cases.
engine::Node* P101::layoutNode(const std::string& name) const
{
    VKLayerJson* layout = getSceneLayout();
    return layout ? layout->getSubNode(name) : nullptr;
}

bool P101::init()
{
    if (!PBase::init())
        return false;
    initSceneJson(kLayoutFile);
    VKLayerJson* layout = getSceneLayout();
    // A missing layout still counts as success: the scene exists but stays empty, and its members
    // keep their null defaults. That is why later methods test the layout, the parallax node and
    // the walkers before using them.
    if (!layout)
    {
        logLine("P101::init", std::string("no layout: ") + kLayoutFile);
        return true;
    }
    if (VKUtils::getPlatformStoreName() != "review")
    {
        if (engine::Node* notice = layoutNode("HealthNotice"))
            notice->setVisible(false);
    }

    // The handlers hold a weak pointer because the layout may call them after the scene has gone.
    // In that case the two that return a value answer false and the others do nothing.
    engine::WeakPtr<P101> self(this);
    layout->setOnTouchAble([self](engine::Node* node, VKTouchEvent* event) {
        P101* scene = self.get();
        return scene ? scene->onScreenTouchAble(node, event) : false;
    });
    layout->setOnWillMoveTo([self](engine::Node* node, VKTouchEvent* event) {
        P101* scene = self.get();
        return scene ? scene->onScreenWillMoveTo(node, event) : false;
    });
    layout->setOnTouchEnded([self](engine::Node* node, VKTouchEvent* event) {
        if (P101* scene = self.get())
            scene->onScreenTouchEnd(node, event);
    });
    layout->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
        if (P101* scene = self.get())
            scene->onScreenClick(node, event);
    });
    // Dragging must be enabled for the move handler to be asked; that handler scrolls the parallax
    // node itself and refuses the layout's own move. Touches are not swallowed, so other listeners
    // can receive them too.
    layout->setMoveAble(true);
    layout->noClickMoveEffect();
    layout->setTouchSwallowsTouches(false);

    m_moveLayer = layout->getSubLayer("moveLayer");
    if (m_moveLayer)
    {
        for (engine::Node* child : m_moveLayer->getChildren())
            child->setLocalZOrder(depthFor(m_moveLayer, child->getPositionY()));
    }
    else
    {
        logLine("P101::init", "no moveLayer");
    }

    // The map is created before the helper is asked for it. It is attached only if it has no
    // parent, since a node can have just one, and it stays hidden at the origin of "middle".
    GameManager::getInstance()->createMainMap(kMapFile);
    engine::Node* middle = layoutNode("middle");
    if (engine::TMXTiledMap* map = TiledMapHelper::getInstance()->getTmxMap())
    {
        if (middle && !map->getParent())
        {
            map->setPosition(engine::Vec2::ZERO);
            map->setVisible(false);
            middle->addChild(map, kMapNodeZOrder);
        }
    }

    // Must precede the scroll placement below: it creates the node being positioned and sets
    // m_worldWidth, which getMinX subtracts. initVelli and initModels also need m_moveLayer, found
    // above.
    initParallaxNode();
    initBuilding();
    initUI();
    initVelli();
    initModels();

    GameManager* manager = GameManager::getInstance();
    // A first visit starts at the lowest scroll position, showing the right end of the world, with
    // the controls off until the intro pan ends. Later visits restore the saved position, clamped
    // to the current limits.
    if (manager->getIsfirstInHall())
    {
        setParallaxPosition(engine::Vec2(getMinX(), 0.0f));
        setSceneControlsEnabled(false);
    }
    else
    {
        setParallaxPosition(clampScroll(manager->getHallPosition()));
    }
    addListeners();
    return true;
}

void P101::initModels()
{
    if (!m_moveLayer)
        return;
    for (int name = ModelNameBoy; name <= ModelNameZombie; ++name)
    {
        HallModel* model = HallModel::create(static_cast<ModelName>(name));
        // One friend that cannot be made is logged and skipped; the others are still added.
        if (!model)
        {
            logLine("P101::initModels", "friend not made: " + std::string(kFriendNames[name]));
            continue;
        }
        m_moveLayer->addChild(model);
        model->changeBoatToParent(m_moveLayer);
    }
}

void P101::addListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    engine::WeakPtr<P101> self(this);
    // The event's user data serves purely as a flag: a non-null pointer means on land, and it is
    // not dereferenced.
    m_carInLandListener = dispatcher->addCustomEventListener("carInLandNotifi", [self](engine::EventCustom* event) {
        if (P101* scene = self.get())
            scene->onCarInLand(event && event->getUserData() != nullptr);
    });
    // The extra reference keeps the pointer valid for the destructor even if the dispatcher has
    // already dropped the listener. The matching release is there.
    m_carInLandListener->retain();
    m_velliStopListener = dispatcher->addCustomEventListener("velliStopMoveNotifi", [self](engine::EventCustom*) {
        if (P101* scene = self.get())
            scene->cancelClickEffect();
    });
    m_velliStopListener->retain();

    m_touchClaimListener = engine::EventListenerTouchOneByOne::create();
    m_touchClaimListener->onTouchBegan = [](engine::Touch*, engine::EventTouch*) {
        GameManager::getInstance()->touchClaimCount = 0;
        return false;
    };
    m_touchClaimListener->retain();
    dispatcher->addEventListenerWithFixedPriority(m_touchClaimListener, kTouchClaimResetPriority);
}

// Runs before the base class destructor, so Velli, the parallax node and the layout can still be
// read. The listeners are removed first, so no event reaches the scene during the saving.
P101::~P101()
{
    if (VKBase* ui = asBase(layoutNode("uiLayer")))
        ui->followNode(nullptr, engine::Vec2::ZERO, false, false);
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (engine::EventListener* listener : {static_cast<engine::EventListener*>(m_carInLandListener),
                                            static_cast<engine::EventListener*>(m_velliStopListener),
                                            static_cast<engine::EventListener*>(m_touchClaimListener)})
    {
        // The listeners are null when init ended before addListeners.
        if (!listener)
            continue;
        dispatcher->removeEventListener(listener);
        listener->release();
    }
    if (m_velli)
        ModelManager::getInstance()->velliLastPosition = m_velli->getPosition();
    if (m_parallax)
        GameManager::getInstance()->setHallPosition(m_parallax->getPosition());
    GameManager::getInstance()->destroyMainMap();
}

// --- Parallax and scrolling

void P101::initParallaxNode()
{
    VKLayerJson* layout = getSceneLayout();
    engine::Node* sky = layoutNode("sky");
    engine::Node* middle = layoutNode("middle");
    if (!layout || !middle)
    {
        logLine("P101::initParallaxNode", "no middle layer");
        return;
    }
    m_parallax = engine::ParallaxNode::create();
    // Taking the sky's order puts the parallax node where the backdrop was among the layout's
    // children; without a sky it uses 0.
    layout->addChild(m_parallax, sky ? sky->getLocalZOrder() : 0);
    m_worldWidth = middle->getContentSize().width * middle->getScaleX();
    // The ratio multiplies horizontal scrolling: moving the parallax node by -100 shifts sky by
    // -60, back by -80, middle by -100 and front by -120, which gives depth. "middle" needs
    // exactly 1 so that it matches the scroll position. Vertical movement is equal for all four.
    const struct
    {
        const char* name;
        float ratio;
    } layers[] = {{"sky", 0.6f}, {"back", 0.8f}, {"middle", 1.0f}, {"front", 1.2f}};
    for (const auto& layer : layers)
    {
        if (engine::Node* node = layoutNode(layer.name))
            changeToParallaxLayer(node, engine::Vec2(layer.ratio, 1.0f));
    }
}

// Moves a layer under the parallax node without a visible jump. The place is converted through
// world space while the old parent is still attached and before any scrolling, and then becomes
// the layer's fixed offset.
void P101::changeToParallaxLayer(engine::Node* layer, const engine::Vec2& ratio)
{
    if (!layer || !m_parallax || !layer->getParent())
        return;
    const engine::Vec2 world = layer->getParent()->convertToWorldSpace(layer->getPosition());
    const engine::Vec2 offset = m_parallax->convertToNodeSpace(world);
    const int z = layer->getLocalZOrder();
    // Removal may drop the last reference, so the guard keeps the layer alive until it is added
    // again. Removing without cleanup preserves its running actions and schedules.
    engine::RefGuard keep(layer);
    layer->removeFromParentAndCleanup(false);
    layer->setPosition(offset);
    m_parallax->addChild(layer, z, ratio, offset);
}

// At this scroll value the world's right edge meets the window's right side, less the design
// origin. With a window of 1024, a world of 3000 and an origin of 0, it is -1976.
float P101::getMinX() const
{
    return getWindowSize().width - m_worldWidth - getDesignOrigin().x;
}

// The origin's sign depends on the screen shape: an origin x of 20 gives -20 on a wide screen and
// 20 otherwise.
float P101::getMaxX() const
{
    return Common::isWideScreenDevice() ? -getDesignOrigin().x : getDesignOrigin().x;
}

float P101::getMinY() const
{
    return getWindowSize().height - kWorldHeight;
}

engine::Vec2 P101::clampScroll(const engine::Vec2& position) const
{
    // The lower bound wins when a narrow world makes the bounds cross.
    const float x = std::max(std::min(position.x, getMaxX()), getMinX());
    // With a window 640 high the range is -128 to 0. At 768 or more the lower bound reaches or
    // passes 0 and wins, so y is fixed there.
    const float y = std::max(std::min(position.y, 0.0f), getMinY());
    return engine::Vec2(x, y);
}

void P101::setParallaxPosition(const engine::Vec2& position)
{
    if (m_parallax)
        m_parallax->setPosition(position);
}

// The ease and the recentre call form one sequence on the parallax node, so stopping that node's
// actions cancels both. A tag of 0 leaves the sequence untagged.
void P101::easeParallaxTo(const engine::Vec2& target, int tag)
{
    if (!m_parallax)
        return;
    engine::WeakPtr<P101> self(this);
    auto* ease = engine::EaseSineOut::create(engine::MoveTo::create(kScrollEaseSeconds, target));
    auto* sequence = engine::Sequence::create(ease, engine::CallFunc::create([self]() {
        if (P101* scene = self.get())
            scene->recentre();
    }));
    if (tag != 0)
        sequence->setTag(tag);
    m_parallax->runAction(sequence);
}

// The car counts only when the flag is set and the car exists; otherwise this is Velli, or null if
// she was not made.
MoveBase* P101::walker() const
{
    if (m_isVelliInCar && m_car)
        return m_car;
    return m_velli;
}

void P101::recentre()
{
    // While a building is selected the walker is not redirected; cancelClickEffect clears the
    // selection and allows it again.
    if (m_selectedBuilding.get() || !m_parallax)
        return;
    const engine::Vec2 offset = m_parallax->getPosition();
    if (m_isVelliInCar && m_car)
        m_car->findPathToCenter(offset);
    else if (m_velli)
        m_velli->findPathToCenter(offset);
}

void P101::setSceneControlsEnabled(bool enabled)
{
    if (VKLayerJson* layout = getSceneLayout())
        layout->setEnabled(enabled, true);
    if (VKLayer* top = getTopLayer())
        top->setEnabled(enabled, true);
    if (VKLayer* buttons = getTopButtonLayer())
        buttons->setEnabled(enabled, true);
}

// --- Entering

void P101::onEnter()
{
    PBase::onEnter();
    // Hidden until onEnterTransitionDidFinish can decide, from whether the car is in the river.
    if (engine::Node* offcar = layoutNode("offcar"))
        offcar->setVisible(false);
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // A missing key reads as true, so the event is sent on the first entry and not again while the
    // stored value remains.
    if (store.getBoolForKey(kFirstInGameKey, true))
    {
        VKUtils::umengEvent1("level", "1");
        store.setBoolForKey(kFirstInGameKey, false);
    }
}

void P101::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P101:sfx_05");
    Common::sound.play("P101:sfx_02");
    engine::Node* offcar = layoutNode("offcar");
    engine::Node* walkerNode = m_isVelliInCar && m_car ? static_cast<engine::Node*>(m_car) : m_velli;

    if (GameManager::getInstance()->getIsfirstInHall())
    {
        Common::sound.play("P101:p101_intro01");
        if (offcar)
            offcar->setVisible(false);
        if (walkerNode)
            walkerNode->setPosition(engine::Vec2(300.0f, 200.0f));
        const engine::Vec2& origin = getDesignOrigin();
        // The x value equals getMaxX(), so the five-second pan crosses the world from its right
        // end, where init placed it, to its left.
        const engine::Vec2 target = Common::isWideScreenDevice() ? engine::Vec2(-origin.x, -origin.y) : origin;
        engine::WeakPtr<P101> self(this);
        if (m_parallax)
        {
            // Controls return and the first-visit flag is cleared only when the pan completes.
            // Leaving earlier keeps the flag set, so the intro plays again next time.
            m_parallax->runAction(engine::Sequence::create(engine::MoveTo::create(kIntroPanSeconds, target),
                engine::CallFunc::create([self]() {
                    P101* scene = self.get();
                    if (!scene)
                        return;
                    if (scene->m_velli && scene->m_velli->velliSkeleton)
                        scene->m_velli->velliSkeleton->playAnimation("aniHappy1", false);
                    scene->setSceneControlsEnabled(true);
                    GameManager::getInstance()->setIsfirstInHall(false);
                    if (engine::Node* button = scene->layoutNode("offcar"))
                        button->setVisible(!(scene->m_car && scene->m_car->isInRiver()));
                })));
        }
        else
        {
            // With no node to pan, the controls must be restored here, because init switched them
            // off.
            setSceneControlsEnabled(true);
            GameManager::getInstance()->setIsfirstInHall(false);
        }
    }
    else
    {
        recentre();
        checkFinishGame();
        if (offcar)
            offcar->setVisible(!(m_car && m_car->isInRiver()));
    }

    if (VKLayerJson* layout = getSceneLayout())
    {
        if (!layout->playAnimationFramesOnly("aniMain", false, true, nullptr, nullptr))
            logLine("P101::onEnterTransitionDidFinish", "animation not played: aniMain");
    }
    playFishAni();
    startButterflies();
}

void P101::startButterflies()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout)
        return;
    // Drawn once per call, so every round waits the same time: a random value of 0.4 gives 7
    // seconds. The number of butterflies is drawn anew each round.
    m_butterflyPause = 5.0f + 5.0f * engine::Random::random01();
    engine::WeakPtr<P101> self(this);
    const float pause = m_butterflyPause;
    auto* launch = engine::CallFunc::create([self]() {
        P101* scene = self.get();
        if (!scene)
            return;
        const int count = engine::Random::randomInt(1, 3);
        for (int i = 0; i < count; ++i)
            scene->playButterFlyAni();
    });
    // The launch precedes the delay, so the first butterflies appear without waiting. The loop
    // belongs to the layout and stops with it.
    layout->runAction(engine::RepeatForever::create(engine::Sequence::create(launch, engine::DelayTime::create(pause))));
}

// --- Touch on the map

bool P101::onScreenTouchAble(engine::Node*, VKTouchEvent*)
{
    // Also drops the recentre call queued behind an ease, so the walker is not sent off while a
    // finger holds the map.
    if (m_parallax)
        m_parallax->stopAllActions();
    unscheduleFollow();
    if (m_isLevelBoardShown)
    {
        Common::sound.play("Common:button1");
        closeLevelBoard();
    }
    return true;
}

bool P101::onScreenWillMoveTo(engine::Node*, VKTouchEvent* event)
{
    if (!m_parallax || !event)
        return false;
    const engine::Vec2 moved = m_parallax->getPosition() + engine::Vec2(event->deltaX, event->deltaY);
    m_parallax->setPosition(clampScroll(moved));
    return false;
}

void P101::onScreenTouchEnd(engine::Node*, VKTouchEvent* event)
{
    if (!m_parallax || !event || event->isClick())
        return;
    const engine::Vec2 position = m_parallax->getPosition();
    const float minX = getMinX();
    const float maxX = getMaxX();
    // Both edge tests come before the fling, so a quick flick ending within 100 points of a limit
    // just eases back. With a maximum of 0, a release at -40 settles at -100.
    if (position.x > maxX - kEdgeInset)
    {
        easeParallaxTo(engine::Vec2(maxX - kEdgeInset, position.y), 0);
        return;
    }
    if (position.x < minX + kEdgeInset)
    {
        easeParallaxTo(engine::Vec2(minX + kEdgeInset, position.y), 0);
        return;
    }
    if (event->elapsedMs < kFlingMaxMs &&
        (std::fabs(event->offsetWorldX) > kFlingMinOffset || std::fabs(event->offsetWorldY) > kFlingMinOffset))
    {
        // Whole-number factor, as the release speed is read; below 1 ms counts as 1 ms.
        const int64_t elapsed = std::max<int64_t>(event->elapsedMs, 1);
        // A 60 ms drag gives 200 / 60 = 3, so an offset of 150 aims 450 points further, before
        // clamping. Above 200 ms the factor is 0 and the target is the current position, clamped,
        // with the recentre still following.
        const float k = static_cast<float>(static_cast<int64_t>(kFlingFactorMs) / elapsed);
        const engine::Vec2 target = clampScroll(position + engine::Vec2(k * event->offsetWorldX, k * event->offsetWorldY));
        easeParallaxTo(target, kFlingTag);
        return;
    }
    recentre();
}

void P101::onScreenClick(engine::Node*, VKTouchEvent* event)
{
    GameManager* manager = GameManager::getInstance();
    if (manager->touchClaimCount != 0 || !event || !event->touch)
        return;
    // Claimed before the path search, so the touch counts as handled even when no walk starts.
    ++manager->touchClaimCount;
    engine::Node* middle = layoutNode("middle");
    if (!middle)
        return;
    const engine::Vec2 point = middle->convertToNodeSpace(event->touch->getLocation());
    engine::WeakPtr<P101> self(this);
    auto* onEnd = engine::CallFunc::create([self]() {
        if (P101* scene = self.get())
            scene->cancelClickEffect();
    });
    bool isStarted = false;
    if (m_isVelliInCar && m_car)
        isStarted = m_car->findPath(point, onEnd);
    else if (m_velli)
        isStarted = m_velli->findPath(point, onEnd);
    // A tap that leads to no path leaves the previous ring and the selected building as they were.
    if (!isStarted)
        return;
    cancelClickEffect();
    showClickTip(point);
    scheduleFollow();
}

void P101::showClickTip(const engine::Vec2& point)
{
    fadeAndRemove(m_clickTip.get());
    m_clickTip = nullptr;
    if (!m_moveLayer)
        return;
    VKSkeletonAnimation* tip = VKSkeletonAnimation::createWithFile(kTipFile);
    if (!tip)
    {
        logLine("P101::showClickTip", std::string("skeleton not loaded: ") + kTipFile);
        return;
    }
    tip->setPosition(point);
    // Not multiplied by ten as in depthFor: at y 200 in a layer 768 high the ring gets 568,
    // against 5680 for a child ordered by depthFor, and so draws beneath it.
    m_moveLayer->addChild(tip, static_cast<int>(m_moveLayer->getContentSize().height - point.y));
    tip->playAnimation("aniClick", true);
    // Held weakly, because the ring removes itself after fading and may also go with its layer.
    m_clickTip = tip;
    if (!Common::sound.isPlaying("P101:sfx_01"))
        Common::sound.play("P101:sfx_01");
}

// Reached from a new walk, from the end of a path and from the stop event, so it may run several
// times for one walk; once both pointers are clear, further calls do nothing.
void P101::cancelClickEffect()
{
    fadeAndRemove(m_clickTip.get());
    m_clickTip = nullptr;
    if (engine::Node* building = m_selectedBuilding.get())
    {
        playBuildingIdle(building);
        m_selectedBuilding = nullptr;
    }
}

void P101::scheduleFollow()
{
    engine::WeakPtr<P101> self(this);
    // An interval of 0 runs the callback every frame. updateBg does not end it when the walker
    // stops; the next touch on the map does.
    schedule([self](float dt) {
        if (P101* scene = self.get())
            scene->updateBg(dt);
    }, 0.0f, kFollowKey);
}

void P101::unscheduleFollow()
{
    unschedule(kFollowKey);
}

bool P101::isFollowingWalker() const
{
    return isScheduled(kFollowKey);
}

void P101::updateBg(float)
{
    if (!m_parallax || !m_velli)
        return;
    const float p = m_velli->getParent() ? m_velli->getParent()->convertToWorldSpace(m_velli->getPosition()).x : 0.0f;
    const MoveBase* mover = walker();
    const int facing = mover ? static_cast<int>(mover->direction) : 0;
    const float ox = getDesignOrigin().x;
    const float w = getWindowSize().width;
    float g = 0.0f;
    // With an origin of 0, Velli at x 397 facing left gives g = -3, so the map moves 3 points
    // right; at x 300 the step is held to -5. The right edge mirrors this. Away from the edges, or
    // facing inward, g stays 0.
    if (p < ox + kFollowEdge && facing == MoveBase::DirectionLeft)
        g = std::max(p - (ox + kFollowEdge), -kFollowMaxStep);
    else if (p > w - kFollowEdge - ox && facing == MoveBase::DirectionRight)
        g = std::min(p - (w - kFollowEdge - ox), kFollowMaxStep);
    engine::Vec2 position = m_parallax->getPosition();
    // Only x is limited and changed; the vertical scroll stays where the last drag left it.
    position.x = std::max(std::min(position.x - g, getMaxX()), getMinX());
    m_parallax->setPosition(position);
}

// --- Velli and the car

void P101::initVelli()
{
    VKLayerJson* layout = getSceneLayout();
    if (!layout || !m_moveLayer)
        return;
    m_velli = HallVelli::create();
    if (!m_velli)
    {
        logLine("P101::initVelli", "Velli not made");
        return;
    }
    VelliUtils::copyBaseProperty(layoutNode("velli"), m_velli);
    engine::Node* carSprite = layoutNode("car");
    // The layout's car picture is a placeholder: the real car takes its properties, parent and
    // order, and the picture is then hidden. Without the picture, the car goes into the move layer
    // at order 0.
    engine::Node* carParent = carSprite && carSprite->getParent() ? carSprite->getParent() : m_moveLayer;
    m_car = HallCar::create(-1);
    if (m_car)
    {
        VelliUtils::copyBaseProperty(carSprite, m_car);
        m_car->setVisible(true);
        // Facing keeps the sign of the horizontal scale.
        m_car->setScaleX(m_car->getScaleX() < 0.0f ? -0.4f : 0.4f);
        m_car->setScaleY(0.4f);
        carParent->addChild(m_car, carSprite ? carSprite->getLocalZOrder() : 0);
        engine::WeakPtr<P101> self(this);
        m_car->setOnClick([self](engine::Node* node, VKTouchEvent* event) {
            if (P101* scene = self.get())
                scene->onStopCarClick(node, event);
        });
        m_car->noClickMoveEffect();
    }
    if (carSprite)
        carSprite->setVisible(false);
    m_moveLayer->addChild(m_velli);

    m_isVelliInCar = GameManager::getInstance()->isVelliInCar();
    const engine::Vec2 saved = ModelManager::getInstance()->velliLastPosition;
    // The zero vector means that no place was saved, so Velli then keeps her position from the
    // layout.
    const bool hasSaved = saved != engine::Vec2::ZERO;
    if (m_isVelliInCar && m_car)
    {
        m_velli->setVisible(false);
        if (hasSaved)
        {
            m_car->setPosition(saved);
            // Velli, hidden while riding, is placed one point below the car, so the two do not
            // share exactly the same position.
            m_velli->setPosition(saved - engine::Vec2(0.0f, 1.0f));
        }
        getOnCar(false);
    }
    else
    {
        // Also reached when the flag was set but the car could not be made. Clearing both copies
        // keeps the scene and the manager in agreement that Velli is on foot.
        m_isVelliInCar = false;
        GameManager::getInstance()->setVelliIsInCar(false);
        if (hasSaved)
            m_velli->setPosition(saved);
    }
    m_velli->changeBoatToParent(m_moveLayer);
    m_velli->changeKiteToParent(m_moveLayer);
}
