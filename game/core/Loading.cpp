/*
 * Switches the game from one scene to another: by a direct fade, through a loading scene, or
 * behind a curtain. gotoScene refuses or accepts the request and stores the way in s_loadingType;
 * gotoPhase then locks further requests and makes the layer for a phase. With the curtain, a first
 * layer closes over the old scene, a second one in its own scene frees and loads resources and
 * builds the next scene, and a third one opens over the result. The loading scene uses the middle
 * step alone, between two black fades. s_isLoading and the disabled back key hold until endSwitch,
 * so a path that gives up has to call it or no later switch is accepted.
 */
#include "game/core/Loading.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/PLoader.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/Sequence.h"
#include "platform/base/Color.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

bool Loading::s_isLoading = false;
int Loading::s_loadingType = 2;

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr float kFadeSeconds = 0.8f;
constexpr int kCurtainZOrder = 99999;
constexpr int kCurtainTag = 36214;
constexpr int kGiveUpTickerTag = 1287;
constexpr float kReleaseDelaySeconds = 0.1f;
constexpr float kGiveUpTickSeconds = 1.0f;
// The switch gives up on the tenth quiet tick.
constexpr int kMaxQuietTicks = 9;
constexpr int64_t kMinimumLoadingMs = 500;
constexpr float kOpenDelaySeconds = 0.01f;
constexpr int kWayDirectFade = 1;
constexpr int kWayLoadingScene = 2;
constexpr int kWayCurtain = 3;
// The home scene's start button opens the main map with this data.
constexpr intptr_t kDataFromStartButton = 1;

void logLine(const char* where, const char* what)
{
    engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", where, what);
}

// KiteFlying is tested first because its number, 16, would otherwise fall into the loading scene's
// range. Numbers up to 13 get the curtain, and 14 and 15 the loading scene. Loading::init and
// doLoading split at the same number to pick the layout and its animation, so a change here must
// be matched there.
int wayOf(GameNumber gameNumber)
{
    if (gameNumber == GameNumberKiteFlying)
        return kWayDirectFade;
    return gameNumber <= GameNumberCostume ? kWayCurtain : kWayLoadingScene;
}

// Undoes the two locks that gotoPhase sets at its start; the two belong together.
void endSwitch()
{
    Loading::s_isLoading = false;
    QJToolbar::setBackKeyEnabled(true);
}

void replaceWithFade(engine::Scene* scene, const engine::Color3B& colour)
{
    engine::TransitionFade* fade = engine::TransitionFade::create(kFadeSeconds, scene, colour);
    if (fade)
        engine::Director::getInstance()->replaceScene(fade);
}

} // namespace

void Loading::gotoScene(int gameNumber, void* data)
{
    // A refused request must leave the running switch alone: its way, its sounds and the ads.
    if (s_isLoading)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Loading::gotoScene",
            "a switch is under way, ignored", gameNumber);
        return;
    }
    // The loader is checked before anything is touched, so a request for an unregistered number
    // leaves the music, the sounds and the stored way as they were.
    const auto number = static_cast<GameNumber>(gameNumber);
    if (!PLoader::getLoader(number))
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Loading::gotoScene",
            "no registered scene", gameNumber);
        return;
    }
    if (VKUtils::isUseNewAndroidAdRule() && VKUtils::getZentorChannel() != "HUAWEI")
        VKUtils::setAdsDisabled(false);
    VKUtils::stopBackgroundMusic();
    // The three named sounds may play on into the switch. They last at most until releaseResources
    // clears the sounds in the loading phase.
    Common::sound.stopAllExcept("Common:button", "Common:button1", "P201:homepage2");
    s_loadingType = wayOf(number);
    // The curtain has to close first, so it begins with PhaseIn; the loading scene begins with
    // PhaseLoad. The direct fade ignores the phase.
    gotoPhase(number, data, s_loadingType == kWayCurtain ? PhaseIn : PhaseLoad);
}

Loading* Loading::gotoPhase(GameNumber gameNumber, void* data, Phase phase)
{
    // Only PhaseIn opens a curtain switch, so only it is refused while one is running. PhaseLoad
    // and PhaseOut are later steps of the same switch and arrive with the flag already set.
    if (s_isLoading && phase == PhaseIn)
        return nullptr;
    s_isLoading = true;
    QJToolbar::setBackKeyEnabled(false);

    engine::Director* director = engine::Director::getInstance();
    // The next scene is built on the spot, without freeing or preloading anything, and the lock is
    // dropped as soon as the fade has been handed over. If the scene cannot be made, the current
    // one stays on screen.
    if (s_loadingType == kWayDirectFade)
    {
        engine::Scene* scene = createNextScene(gameNumber, data);
        if (scene)
            replaceWithFade(scene, engine::Color3B::WHITE);
        endSwitch();
        return nullptr;
    }
    if (s_loadingType == kWayLoadingScene)
    {
        Loading* layer = create(gameNumber, data, phase);
        engine::Scene* scene = engine::Scene::create();
        if (!layer || !scene)
        {
            logLine("Loading::gotoPhase", "cannot make the loading scene");
            endSwitch();
            return nullptr;
        }
        // Loading does not start here: the layer begins in onEnterTransitionDidFinish, when the
        // black fade is over and the old scene has gone.
        scene->addChild(layer);
        replaceWithFade(scene, engine::Color3B::BLACK);
        return layer;
    }

    if (phase != PhaseIn && phase != PhaseLoad && phase != PhaseOut)
        return nullptr;
    Loading* layer = create(gameNumber, data, phase);
    if (!layer)
    {
        logLine("Loading::gotoPhase", "cannot make the curtain");
        endSwitch();
        return nullptr;
    }
    // The phases differ in where the layer goes: PhaseIn on top of the scene that is running,
    // PhaseLoad into an empty scene of its own. A PhaseOut layer is returned without a parent, and
    // showNextScene adds it to the new scene.
    if (phase == PhaseIn)
    {
        engine::Scene* running = director->getRunningScene();
        // During a fade the running scene is the fade itself, dropped when it ends: the curtain goes on the
        // scene that stays, or it would vanish with the fade and the switch would never end.
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(running); fade && fade->getInScene())
            running = fade->getInScene();
        if (!running)
        {
            logLine("Loading::gotoPhase", "no running scene");
            endSwitch();
            return nullptr;
        }
        running->addChild(layer, kCurtainZOrder, kCurtainTag);
    }
    else if (phase == PhaseLoad)
    {
        engine::Scene* scene = engine::Scene::create();
        if (!scene)
        {
            endSwitch();
            return nullptr;
        }
        scene->addChild(layer);
        // Replaced without a fade, because the closed curtain of the old scene gives way to a
        // layer with the same layout.
        director->replaceScene(scene);
    }
    return layer;
}

// Asks the registered loader to build the scene's node from data. Null covers a number without a
// loader, a loader without a create function and a failed creation; the callers decide how the
// switch ends then.
engine::Node* Loading::createNextSceneNode(GameNumber gameNumber, void* data)
{
    const PLoader* loader = PLoader::getLoader(gameNumber);
    if (!loader || !loader->getCreateSceneSelector())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Loading::createNextSceneNode",
            "no registered scene", static_cast<int>(gameNumber));
        return nullptr;
    }
    engine::Node* node = loader->getCreateSceneSelector()(data);
    if (!node)
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %d", "Loading::createNextSceneNode",
            "the scene was not created", static_cast<int>(gameNumber));
    return node;
}

engine::Scene* Loading::createNextScene(GameNumber gameNumber, void* data)
{
    engine::Node* node = createNextSceneNode(gameNumber, data);
    if (!node)
        return nullptr;
    engine::Scene* scene = engine::Scene::create();
    if (scene)
        scene->addChild(node);
    return scene;
}

Loading* Loading::create(GameNumber gameNumber, void* data, Phase phase)
{
    auto* layer = new Loading();
    return engine::autoreleaseIfInitialised(layer, layer->init(gameNumber, data, phase));
}

Loading::Loading() = default;

// Balances the retains of doLoading and createAndShowNextScene. A next scene node is still held
// here if the layer goes away during the wait before it is shown.
Loading::~Loading()
{
    removePreloadListeners();
    if (m_outTimeline)
        m_outTimeline->release();
    if (m_nextSceneNode)
        m_nextSceneNode->release();
}

bool Loading::init(GameNumber gameNumber, void* data, Phase phase)
{
    if (!VKLayer::init())
        return false;
    m_gameNumber = gameNumber;
    m_data = data;
    m_phase = phase;
    m_startTimeMs = 0;

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The layer takes touches over the whole window and swallows them, so the scene below cannot
    // be tapped while it is being replaced.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, window.width, window.height), false);

    const char* file = gameNumber > GameNumberCostume ? "game/json/loading1.json" : "game/json/loading2.json";
    m_layout = VKLayerJson::create(file);
    // A missing layout does not fail the layer. It goes on without a picture, and doLoading tests
    // m_layout in each phase, so the switch can still reach its end.
    if (!m_layout)
    {
        logLine("Loading::init", file);
        return true;
    }
    m_layout->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_layout->setIgnoreAnchorPointForPosition(false);
    m_layout->setPosition(engine::Vec2(window.width * 0.5f, 0.0f));
    if (VKUtils::getPlatformStoreName() != "review")
    {
        if (engine::Node* notice = m_layout->getSubNode("HealthNotice"))
            notice->setVisible(false);
    }
    addChild(m_layout);
    return true;
}

void Loading::onEnterTransitionDidFinish()
{
    VKLayer::onEnterTransitionDidFinish();
    // A PhaseOut layer is started by the callback that showNextScene sets on the new scene.
    // Starting it here as well would run the opening twice.
    if (m_phase != PhaseOut)
        doLoading();
    if (m_phase != PhaseLoad)
        return;

    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // Once the stored count has reached 3, one kind of ad is shown and the count starts again from
    // 0; below that the other kind is considered.
    if (store.getIntegerForKey("gameInCount", 0) >= 3)
    {
        Common::showChartBoost(VKChartboostLocationLoading, false, false);
        store.setIntegerForKey("gameInCount", 0);
        return;
    }
    // The data pointer carries a small number here and is only compared, never followed. The same
    // number means something only together with the main map, so both are tested.
    const auto data = reinterpret_cast<intptr_t>(m_data);
    const bool fromStartButton = m_gameNumber == GameNumberMainMap && data == kDataFromStartButton;
    const bool homeOnOppo = m_gameNumber == GameNumberHome && VKUtils::getZentorChannel() == "OPPO";
    if (!fromStartButton && !homeOnOppo)
        VKUtils::showZentorCrossInterstitial();
}

void Loading::onExit()
{
    VKLayer::onExit();
    removePreloadListeners();
}

void Loading::doLoading()
{
    engine::WeakPtr<Loading> self(this);
    if (m_phase == PhaseIn)
    {
        if (s_loadingType == kWayCurtain)
            Common::sound.play("Common:loading");
        // The callback copies the number and data instead of holding the layer, as the switch to
        // PhaseLoad replaces the scene that this layer belongs to.
        const GameNumber gameNumber = m_gameNumber;
        void* data = m_data;
        auto closed = [gameNumber, data]() { gotoPhase(gameNumber, data, PhaseLoad); };
        VKActionTimeline* timeline = m_layout ? m_layout->playAnimation("loadingIn", true, false, nullptr,
            [closed](VKActionTimeline* t) { t->setLastFrameCallFunc(closed); }) : nullptr;
        if (!timeline)
        {
            // Without the closing animation the switch still goes on, one step later as if it had ended.
            logLine("Loading::doLoading", "no loadingIn, the curtain is skipped");
            runActionDelay(0.0f, closed);
        }
        return;
    }
    if (m_phase == PhaseLoad)
    {
        m_startTimeMs = engine::Clock::monotonicMilliseconds();
        // The heavy work waits 0.1 seconds, so the animation started below is already playing by
        // then. The order inside matters: the release clears the sounds, and would drop those that
        // loadNextSceneSound brings in if it came after it.
        runActionDelay(kReleaseDelaySeconds, [self]() {
            if (Loading* layer = self.get())
            {
                layer->releaseResources();
                layer->loadNextSceneResources();
                layer->loadNextSceneSound();
            }
        });
        if (m_layout)
            m_layout->playAnimation(m_gameNumber > GameNumberCostume ? "loading" : "loadingIdle", true, true,
                nullptr, nullptr);
        return;
    }

    // The opening curtain holds at its first frame until the new scene has drawn once.
    VKActionTimeline* timeline = m_layout ? m_layout->playAnimation("loadingOut", true, false, nullptr, nullptr)
                                          : nullptr;
    if (timeline)
    {
        // The timeline is kept by a reference of its own, because the delayed opening and
        // onLoadScene3StepCompleted use it later. A timeline from an earlier call is given back
        // first.
        timeline->retain();
        if (m_outTimeline)
            m_outTimeline->release();
        m_outTimeline = timeline;
        timeline->gotoFrameAndPause(timeline->getStartFrame());
    }
    if (s_loadingType == kWayCurtain)
        Common::sound.play("Common:loading2");
    auto open = [self]() {
        Loading* layer = self.get();
        if (!layer)
            return;
        VKActionTimeline* out = layer->m_outTimeline;
        // Without a timeline, or with a length that is not above zero, no last frame would ever
        // call back. The curtain is then removed at once, which also ends the switch.
        const float seconds = layer->m_layout ? layer->m_layout->getAnimationDuration("loadingOut") : 0.0f;
        if (!out || !(seconds > 0.0f))
        {
            logLine("Loading::doLoading", "no loadingOut, the curtain is removed");
            layer->onLoadScene3StepCompleted();
            return;
        }
        out->setLastFrameCallFunc([self]() {
            if (Loading* curtain = self.get())
                curtain->onLoadScene3StepCompleted();
        });
        out->gotoFrameAndPlay(out->getStartFrame(), out->getEndFrame(), false);
    };
    if (m_layout)
        m_layout->runActionDelay(kOpenDelaySeconds, open);
    else
        runActionDelay(kOpenDelaySeconds, open);
}

// By now the loading scene has replaced the old one, so what only the old scene used counts as
// unused and can go before the next scene fills the memory again. The empty exception list keeps
// no sound at all.
void Loading::releaseResources()
{
    VKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    VKUtils::releaseLastScreenShot();
    engine::Director::getInstance()->purgeCachedData();
    Common::sound.clearAllExcept(std::vector<std::string>());
}

void Loading::loadNextSceneResources()
{
    const PLoader* loader = PLoader::getLoader(m_gameNumber);
    if (!loader || !loader->getAsyncLoadSceneSelector())
    {
        createAndShowNextScene();
        return;
    }

    m_pendingPreloads = 0;
    engine::WeakPtr<Loading> self(this);
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Both listeners are in place before the loader's function runs, since preloads may report
    // their start, or even their end, during that call.
    removePreloadListeners();
    m_startListener = dispatcher->addCustomEventListener(VKLayerJsonPreload::kStartNotification,
        [self](engine::EventCustom*) {
            if (Loading* layer = self.get())
                ++layer->m_pendingPreloads;
        });
    m_startListener->retain();
    m_completeListener = dispatcher->addCustomEventListener(VKLayerJsonPreload::kCompleteNotification,
        [self](engine::EventCustom*) {
            Loading* layer = self.get();
            if (!layer)
                return;
            // Each completion restarts the wait, so the limit applies to the silence since the
            // last one and not to the whole load. A long series of preloads does not run into it
            // as long as files keep arriving.
            layer->m_quietTicks = 0;
            // Each start adds one and each completion takes one away: after three starts the count
            // goes 3, 2, 1, 0, and the last step builds the scene.
            if (--layer->m_pendingPreloads == 0)
                layer->createAndShowNextScene();
        });
    m_completeListener->retain();

    loader->getAsyncLoadSceneSelector()();

    // The preloads may have finished inside the call above, and then the scene exists already and
    // no ticker is needed. With no task queued, no completion would come, so the scene is built
    // right away.
    if (m_hasCreatedNextScene)
        return;
    if (VKLayerJsonPreload::getInstance()->getTaskCount() == 0)
    {
        createAndShowNextScene();
        return;
    }
    m_quietTicks = 0;
    auto tick = engine::CallFunc::create([self]() {
        Loading* layer = self.get();
        // Ticks 1 to 9 pass and the tenth gives up, so after about 10 seconds of silence the scene
        // is built with whatever has been loaded.
        if (!layer || ++layer->m_quietTicks <= kMaxQuietTicks)
            return;
        logLine("Loading::loadNextSceneResources", "loading error, wait async callback timeout.");
        layer->createAndShowNextScene();
    });
    auto ticker = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kGiveUpTickSeconds), tick));
    ticker->setTag(kGiveUpTickerTag);
    runAction(ticker);
}

void Loading::loadNextSceneSound()
{
    Common::loadCommonEffect();
}

void Loading::removePreloadListeners()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The loop works on the addresses of the two members so that it can null them. That makes
    // repeated calls harmless, which the code relies on: loading, creation, onExit and the
    // destructor all come here.
    for (engine::EventListenerCustom** listener : {&m_startListener, &m_completeListener})
    {
        if (!*listener)
            continue;
        dispatcher->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
}

void Loading::createAndShowNextScene()
{
    // A late completion after the give-up (or a second zero count) must not create a second scene.
    if (m_hasCreatedNextScene)
        return;
    // Set before the scene is built, so a call that arrives while the creation is still running is
    // turned away too.
    m_hasCreatedNextScene = true;
    removePreloadListeners();
    stopActionByTag(kGiveUpTickerTag);

    engine::Node* node = createNextSceneNode(m_gameNumber, m_data);
    if (!node)
    {
        // An empty scene still ends the switch, so the game is not left under the loading layer.
        node = engine::Node::create();
        if (!node)
        {
            endSwitch();
            return;
        }
    }
    // The node has no parent until showNextScene runs, up to half a second later, so this
    // reference keeps it alive through the wait.
    node->retain();
    if (m_nextSceneNode)
        m_nextSceneNode->release();
    m_nextSceneNode = node;

    // The engine's monotonic clock: a wall clock set back cannot hold the loading scene.
    const int64_t elapsedMs = engine::Clock::monotonicMilliseconds() - m_startTimeMs;
    // The loading picture stays for at least 500 ms from the start of the phase. If 320 ms have
    // passed, the scene follows after 0.18 seconds; after 700 ms it follows at once.
    if (elapsedMs < kMinimumLoadingMs)
        showNextSceneAfterDelay(std::clamp(static_cast<float>(kMinimumLoadingMs - elapsedMs) / 1000.0f, 0.0f,
            static_cast<float>(kMinimumLoadingMs) / 1000.0f));
    else
        showNextSceneAfterDelay(0.0f);
}

void Loading::showNextSceneAfterDelay(float seconds)
{
    engine::WeakPtr<Loading> self(this);
    auto show = [self]() {
        Loading* layer = self.get();
        if (!layer || !layer->m_nextSceneNode)
            return;
        engine::Node* node = layer->m_nextSceneNode;
        // The member is cleared before showing, so a second run finds nothing to do. The reference
        // is dropped only after showNextScene, when the new scene holds the node.
        layer->m_nextSceneNode = nullptr;
        layer->showNextScene(node);
        node->release();
    };
    if (seconds > 0.0f)
        runActionDelay(seconds, show);
    else
        show();
}

void Loading::showNextScene(engine::Node* node)
{
    engine::Scene* scene = engine::Scene::create();
    if (!node || !scene)
    {
        logLine("Loading::showNextScene", "no scene to show");
        endSwitch();
        return;
    }
    scene->addChild(node);
    if (s_loadingType != kWayCurtain)
    {
        // Without a curtain nothing is left to open, so the lock is lifted as the fade to the new
        // scene begins.
        endSwitch();
        replaceWithFade(scene, engine::Color3B::BLACK);
        return;
    }
    // If the opening curtain cannot be made, gotoPhase has already ended the switch, and the new
    // scene simply appears without it.
    Loading* curtain = gotoPhase(m_gameNumber, m_data, PhaseOut);
    if (curtain)
    {
        // Added after the scene's node, so it is drawn over it at equal z. The weak pointer
        // matters because the callback belongs to the scene and may outlive the curtain.
        scene->addChild(curtain);
        engine::WeakPtr<Loading> weakCurtain(curtain);
        scene->setOnEnterTransitionDidFinishCallback([weakCurtain]() {
            if (Loading* layer = weakCurtain.get())
                layer->doLoading();
        });
    }
    engine::Director::getInstance()->replaceScene(scene);
}

void Loading::onLoadScene3StepCompleted()
{
    // Called from the curtain's own timeline step: keep the layer alive until the frame ends.
    retain();
    autorelease();
    removeFromParent();
    if (m_outTimeline)
    {
        // The stored callback is cleared so that the timeline, which may outlive this step, cannot
        // report the end a second time.
        m_outTimeline->clearLastFrameCallFunc();
    }
    // The lock is lifted last, once the curtain is off the new scene, so the next request cannot
    // meet a half-open one.
    endSwitch();
}
