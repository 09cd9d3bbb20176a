/*
 * Drives Loading::gotoScene through its three ways of switching: a curtain over the old scene, a
 * separate loading scene, and a direct fade. Small test scenes register as loaders and report into
 * g_scenes what was created and preloaded, while the fixture counts preload notifications and
 * recorded platform actions. The tests step the engine frame by frame and watch the phase of the
 * Loading layer, the running scene, s_isLoading and the back key. Those last two are static, so
 * SetUp puts them back, and one switch must end before the next request counts.
 */
#include "game/core/Loading.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKActionTimeline.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/services/VKUtils.h"
#include "game/core/PLoader.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TransitionFade.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The test scenes: a window-wide layer named "testScene<number>"; a tap on it switches to tapTarget.
struct TestScenes
{
    // Pairs of scene number and passed data, in the order of creation. The data pointer is kept as
    // a number so that it can be compared.
    std::vector<std::pair<int, intptr_t>> created;
    // Indexed by scene number, so 17 places cover 0 to 16. Registering a scene with a higher
    // number needs a larger array.
    int preloadCalls[17] = {};
    // Optional work for a test to do during preloading; when empty, the switch has nothing to wait
    // for.
    std::function<void()> preload;
    int tapTarget = GameNumberKiteMaking;
    intptr_t tapData = 0;
};

TestScenes g_scenes;

// Records the call even if no layer can be made, so created counts attempts. It also records
// scenes built by the fixture itself, which is why SetUp clears the list afterwards.
engine::Node* makeTestScene(int number, void* data)
{
    g_scenes.created.emplace_back(number, reinterpret_cast<intptr_t>(data));
    VKLayer* layer = VKLayer::create();
    if (!layer)
        return nullptr;
    layer->setName("testScene" + std::to_string(number));
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    layer->setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, window.width, window.height), false);
    // The target and its data are read when the tap happens and not when the scene is made, so a
    // test can change them while the scene is showing.
    layer->setOnClick([](engine::Node*, VKTouchEvent*) {
        Loading::gotoScene(g_scenes.tapTarget, reinterpret_cast<void*>(g_scenes.tapData));
    });
    return layer;
}

// The loader callback receives only the data, so the scene number is fixed as a template argument.
template <int N>
engine::Node* createTestScene(void* data)
{
    return makeTestScene(N, data);
}

template <int N>
void preloadTestScene()
{
    // Counts first and then runs the test's own preload work, which may start real asynchronous
    // tasks.
    ++g_scenes.preloadCalls[N];
    if (g_scenes.preload)
        g_scenes.preload();
}

// The home scene (15) is the splash test's stand-in; the others are registered here.
const PLoader g_scene1(GameNumberKiteMaking, createTestScene<1>, preloadTestScene<1>);
const PLoader g_scene13(GameNumberCostume, createTestScene<13>, preloadTestScene<13>);
const PLoader g_scene14(GameNumberMainMap, createTestScene<14>, preloadTestScene<14>);
const PLoader g_scene16(GameNumberKiteFlying, createTestScene<16>, preloadTestScene<16>);

constexpr const char* kGiveUpLine = "Loading::loadNextSceneResources: loading error, wait async callback timeout.";
constexpr const char* kRefusedLine = "a switch is under way, ignored";

// Searches the node first and then its children in depth, because the Loading layer may be a child
// of the old scene or of a scene of its own. Answers null for a null root, so it can be called
// while no scene is running.
Loading* findLoading(engine::Node* root)
{
    if (!root)
        return nullptr;
    if (auto* loading = dynamic_cast<Loading*>(root))
        return loading;
    for (engine::Node* child : root->getChildren())
    {
        if (Loading* found = findLoading(child))
            return found;
    }
    return nullptr;
}

} // namespace

class LoadingTest : public ::testing::Test
{
protected:
    // Gives each test the same start: a main map scene on screen, no switch under way, loading
    // type 2 and the back key on.
    void SetUp() override
    {
        g_scenes = TestScenes();
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
        VKUtils::setAdsDisabled(false);
        Loading::s_isLoading = false;
        Loading::s_loadingType = 2;
        QJToolbar::setBackKeyEnabled(true);

        engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
        // The starts and completions of preloading are counted on the same events that the
        // preloader sends out, so a test can also send one by hand.
        events->addCustomEventListener(VKLayerJsonPreload::kStartNotification, [this](engine::EventCustom*) {
            ++m_starts;
        });
        events->addCustomEventListener(VKLayerJsonPreload::kCompleteNotification, [this](engine::EventCustom*) {
            ++m_completes;
        });

        engine::Scene* start = engine::Scene::create();
        start->addChild(makeTestScene(GameNumberMainMap, nullptr));
        // Building the start scene was recorded as a creation too; without this the tests would
        // count one scene too many.
        g_scenes.created.clear();
        m_engine.runScene(start);
    }

    void TearDown() override
    {
        // These frames run while the platform side is still in place, so work left over from the
        // test can still reach it. After that the pointer must be cleared, because m_side goes
        // away with the fixture.
        m_engine.step(3);
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
    }

    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

    // The shown scene, or the one a fade brings in.
    static engine::Scene* current()
    {
        engine::Scene* scene = running();
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene))
            return fade->getInScene();
        return scene;
    }

    static engine::Node* testScene(int number)
    {
        // The search starts from current(), so a scene counts as present from the start of its
        // fade and not only at the end.
        return engine::TestEngine::findNode(current(), "testScene" + std::to_string(number));
    }

    // Frames stepped until the condition holds (limit + 1 when it never did).
    int stepUntil(const std::function<bool()>& condition, int limit = 1200)
    {
        // The condition is tested before each step, so one that already holds answers 0 without
        // moving time. The default limit of 1200 frames is about 20 seconds at 60 frames per
        // second.
        for (int frames = 0; frames <= limit; ++frames)
        {
            if (condition())
                return frames;
            m_engine.step();
        }
        return limit + 1;
    }

    int countActions(int code, const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == code && action.text == text ? 1 : 0;
        return count;
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    int m_starts = 0;
    int m_completes = 0;
};

// The road through the curtain and back through the loading scene, frame by frame.
TEST_F(LoadingTest, CurtainThenLoadingSceneShowTheNextSceneAndTurnTheBackKeyOnAtTheEnd)
{
    // The middle of a window of 1363 by 768; the test layers cover the whole window, so the tap
    // hits them.
    const engine::Vec2 centre(681.5f, 384.0f);
    g_scenes.tapTarget = GameNumberKiteMaking;
    g_scenes.tapData = 11;
    m_engine.tap(centre);

    // The curtain lies over the old scene and closes.
    Loading* curtain = findLoading(running());
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getPhase(), Loading::PhaseIn);
    EXPECT_EQ(curtain, running()->getChildByTag(36214));
    EXPECT_EQ(curtain->getLocalZOrder(), 99999);
    ASSERT_NE(curtain->getLayout(), nullptr);
    EXPECT_EQ(curtain->getLayout()->getJsonFileName(), "game/json/loading2.json");
    EXPECT_EQ(Loading::s_loadingType, 3);
    EXPECT_TRUE(Loading::s_isLoading);
    // The back key goes off together with the request, so the player cannot leave halfway through
    // the switch.
    EXPECT_FALSE(QJToolbar::s_backKeyEnabled);

    // "loadingIn" runs 30 frames; the closed curtain then has a scene of its own.
    const int closing = stepUntil([] {
        Loading* layer = findLoading(running());
        return layer && layer->getPhase() == Loading::PhaseLoad;
    });
    // The few frames of slack around 30 allow for the frames in which actions start and scenes are
    // swapped.
    EXPECT_GE(closing, 29);
    EXPECT_LE(closing, 32);
    // The old scene is gone once the closed curtain has a scene of its own, so it does not take up
    // room during loading.
    EXPECT_EQ(testScene(14), nullptr);
    const int64_t loadStartMs = engine::Clock::monotonicMilliseconds();

    // Nothing to preload: created after the 0.1 s delay, shown 0.5 s after the load phase began.
    const int creating = stepUntil([] { return !g_scenes.created.empty(); });
    // A delay of 0.1 s is 6 frames at 60 per second.
    EXPECT_GE(creating, 6);
    EXPECT_LE(creating, 8);
    // The new scene exists by now but is held back: the load phase lasts at least 0.5 s, however
    // quickly the scene was made.
    EXPECT_EQ(testScene(1), nullptr);
    stepUntil([] { return testScene(1) != nullptr; });
    const int64_t shownAfterMs = engine::Clock::monotonicMilliseconds() - loadStartMs;
    EXPECT_GE(shownAfterMs, 500);
    EXPECT_LE(shownAfterMs, 540);
    ASSERT_EQ(g_scenes.created.size(), 1u);
    // The number 11 given to the tap must arrive unchanged in the create callback.
    EXPECT_EQ(g_scenes.created[0], std::make_pair(1, intptr_t(11)));
    EXPECT_EQ(g_scenes.preloadCalls[1], 1);

    // A fresh curtain over the new scene opens; the back key stays off until it is gone.
    Loading* opening = findLoading(running());
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->getPhase(), Loading::PhaseOut);
    EXPECT_FALSE(QJToolbar::s_backKeyEnabled);
    const int openingFrames = stepUntil([] { return findLoading(running()) == nullptr; });
    EXPECT_GE(openingFrames, 29);
    EXPECT_LE(openingFrames, 33);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_FALSE(m_engine.hasLogLine(kGiveUpLine));

    // Back to the main map: the loading scene fades in (0.8 s), loads, and the new scene fades in.
    g_scenes.tapTarget = GameNumberMainMap;
    g_scenes.tapData = 0;
    m_engine.tap(centre);
    EXPECT_EQ(Loading::s_loadingType, 2);
    EXPECT_FALSE(QJToolbar::s_backKeyEnabled);
    // The replaced scene takes over only with the next frame, so one step is needed before the
    // fade can be found.
    m_engine.step();
    Loading* loading = findLoading(current());
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->getLayout(), nullptr);
    EXPECT_EQ(loading->getLayout()->getJsonFileName(), "game/json/loading1.json");
    const int fading = stepUntil([] { return dynamic_cast<engine::TransitionFade*>(running()) == nullptr; });
    // The fade of 0.8 s takes 48 frames at 60 per second.
    EXPECT_GE(fading, 47);
    EXPECT_LE(fading, 50);
    EXPECT_FALSE(QJToolbar::s_backKeyEnabled);

    // The back key comes back on when the fade to the new scene starts.
    stepUntil([] { return testScene(14) != nullptr; });
    // Here the switch counts as finished when the fade begins. With the curtain it is finished
    // only when the curtain has opened and gone.
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
    EXPECT_FALSE(Loading::s_isLoading);
    stepUntil([] { return dynamic_cast<engine::TransitionFade*>(running()) == nullptr; });
    EXPECT_EQ(findLoading(running()), nullptr);
    EXPECT_NE(testScene(14), nullptr);
}

TEST_F(LoadingTest, CurtainAskedForDuringTheFadeInStillEndsTheSwitch)
{
    Loading::gotoScene(GameNumberCostume, nullptr);
    // Going to another scene first makes the next switch a real return to the main map through the
    // loading scene.
    stepUntil([] { return testScene(13) != nullptr && !Loading::s_isLoading; });
    Loading::gotoScene(GameNumberMainMap, nullptr);
    stepUntil([] { return testScene(14) != nullptr && !Loading::s_isLoading; });
    // This is the situation under test: the switch is already over, so a new request is accepted,
    // but the running scene is still a transition.
    ASSERT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr) << "the new scene is still fading in";

    Loading::gotoScene(GameNumberKiteMaking, nullptr);
    const int frames = stepUntil([] { return testScene(1) != nullptr && !Loading::s_isLoading; });
    // A switch that got stuck would run to the limit of 1200 frames; 600 frames are about 10
    // seconds.
    EXPECT_LE(frames, 600);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
}

TEST_F(LoadingTest, KiteFlyingFadesInDirectlyWithoutLoadingOrPreloading)
{
    Loading::gotoScene(GameNumberKiteFlying, reinterpret_cast<void*>(intptr_t(5)));
    EXPECT_EQ(Loading::s_loadingType, 1);
    // No step has been made yet: the direct way creates the scene inside the call and is not
    // marked as a switch under way.
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
    ASSERT_EQ(g_scenes.created.size(), 1u);
    EXPECT_EQ(g_scenes.created[0], std::make_pair(16, intptr_t(5)));

    int frames = 0;
    // The fade begins only on a later frame, so this loop waits for it. The second loop goes on
    // with the same counter and looks in each frame of the fade for a Loading layer that must not
    // be there.
    while (frames < 60 && dynamic_cast<engine::TransitionFade*>(running()) == nullptr)
        m_engine.step(), ++frames;
    for (; frames < 120 && dynamic_cast<engine::TransitionFade*>(running()) != nullptr; ++frames)
    {
        EXPECT_EQ(findLoading(current()), nullptr);
        m_engine.step();
    }
    EXPECT_NE(testScene(16), nullptr);
    // A preload function is registered for this scene, but the direct way does not call it.
    EXPECT_EQ(g_scenes.preloadCalls[16], 0);
}

TEST_F(LoadingTest, SceneIsCreatedOnlyAfterTheLastPreloadCompletes)
{
    // Three tasks are started at once, so creating the scene after the first or second completion
    // would show up as a count below 3.
    g_scenes.preload = [] {
        VKLayerJsonPreload* preloader = VKLayerJsonPreload::getInstance();
        preloader->asyncPreload("game/json/snapshot.json", nullptr);
        preloader->asyncPreload("game/json/loading1.json", nullptr);
        preloader->asyncPreload("game/json/loading2.json", nullptr);
    };
    int completesAtCreation = -1;
    int startsAtCreation = -1;
    Loading::gotoScene(GameNumberCostume, nullptr);
    stepUntil([&] {
        // The value -1 means not recorded yet, so the counters are copied only in the first frame
        // that sees the created scene. Later completions cannot change them.
        if (!g_scenes.created.empty() && completesAtCreation < 0)
        {
            completesAtCreation = m_completes;
            startsAtCreation = m_starts;
        }
        return testScene(13) != nullptr;
    });
    EXPECT_EQ(startsAtCreation, 3);
    EXPECT_EQ(completesAtCreation, 3);
    EXPECT_EQ(g_scenes.created.size(), 1u);
    EXPECT_FALSE(m_engine.hasLogLine(kGiveUpLine));
}

// A preloader that never completes one of its tasks: the tenth quiet tick gives up, and a late completion
// makes no second scene.
TEST_F(LoadingTest, GivesUpOnTheTenthQuietTickAndIgnoresLateCompletions)
{
    g_scenes.preload = [] {
        VKLayerJsonPreload::getInstance()->asyncPreload("game/json/snapshot.json", nullptr);
        // The extra start has no task behind it. With two starts and one completion, one task
        // stays open for good.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            VKLayerJsonPreload::kStartNotification);
    };
    Loading::gotoScene(GameNumberKiteMaking, nullptr);
    stepUntil([] {
        Loading* layer = findLoading(running());
        return layer && layer->getPhase() == Loading::PhaseLoad;
    });
    const int64_t loadStartMs = engine::Clock::monotonicMilliseconds();
    stepUntil([this] { return m_completes == 1; });

    // The ticker starts 0.1 s into the load phase; nine ticks are not enough.
    m_engine.stepSeconds(9.5f - static_cast<float>(engine::Clock::monotonicMilliseconds() - loadStartMs) / 1000.0f);
    EXPECT_TRUE(g_scenes.created.empty());
    EXPECT_FALSE(m_engine.hasLogLine(kGiveUpLine));
    // This moves on to 10.2 s, just past the tenth tick, where the switch goes on without the open
    // task.
    m_engine.stepSeconds(0.7f);
    EXPECT_EQ(g_scenes.created.size(), 1u);
    EXPECT_EQ(m_engine.countLogLines("loading error, wait async callback timeout."), 1);

    // The late completion brings the count to exactly 0.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        VKLayerJsonPreload::kCompleteNotification);
    stepUntil([] { return findLoading(running()) == nullptr; });
    // An open count of 0 normally creates the scene. Having given up already, the switch must not
    // do so a second time.
    EXPECT_EQ(g_scenes.created.size(), 1u);
    EXPECT_EQ(m_engine.countLogLines("loading error, wait async callback timeout."), 1);
    EXPECT_NE(testScene(1), nullptr);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
}

TEST_F(LoadingTest, InterstitialRuleAtTheStartOfTheLoadPhase)
{
    struct Case
    {
        const char* label;
        int gameInCount;
        int gameNumber;
        intptr_t data;
        const char* channel;
        int expectedLocation3;
        int expectedCross;
        int expectedStoredCount;
    };
    // With three games played, location 3 is asked for and the count goes back to 0, even for the
    // home on OPPO. With two, the cross promotion is asked for and the count stays. It is left out
    // in two cases: the main map with data 1, and the home on OPPO.
    const Case cases[] = {
        {"three games: location 3, count reset", 3, GameNumberKiteMaking, 0, "GOOGLE_PLAY", 1, 0, 0},
        {"two games: cross promotion", 2, GameNumberKiteMaking, 0, "GOOGLE_PLAY", 0, 1, 2},
        {"main map from the start button", 2, GameNumberMainMap, 1, "GOOGLE_PLAY", 0, 0, 2},
        {"main map with other data", 2, GameNumberMainMap, 2, "GOOGLE_PLAY", 0, 1, 2},
        {"home on OPPO", 2, GameNumberHome, 0, "OPPO", 0, 0, 2},
        {"home elsewhere", 2, GameNumberHome, 0, "GOOGLE_PLAY", 0, 1, 2},
        {"three games to the home on OPPO", 3, GameNumberHome, 0, "OPPO", 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The home scene is registered elsewhere, so its rows are skipped when the program is
        // built without it.
        if (!PLoader::getLoader(static_cast<GameNumber>(c.gameNumber)))
            continue;
        VKUtils::resetForTests();
        VKUtils::setAdsDisabled(false);
        m_side.setAnswer(126, c.channel);
        // Actions pile up in the platform side, so they are cleared to count only those of this
        // row.
        m_side.clearActions();
        engine::KeyValueStore::getInstance().setIntegerForKey("gameInCount", c.gameInCount);
        Loading::gotoScene(c.gameNumber, reinterpret_cast<void*>(c.data));
        // Through the loading scene, the phase is already PhaseLoad while the fade is still
        // running. Waiting for the fade to end makes sure that the load phase has begun.
        stepUntil([] {
            Loading* layer = findLoading(current());
            return layer && layer->getPhase() == Loading::PhaseLoad && layer->isRunning() &&
                dynamic_cast<engine::TransitionFade*>(running()) == nullptr;
        });
        EXPECT_EQ(countActions(31, "3"), c.expectedLocation3);
        EXPECT_EQ(countActions(135, ""), c.expectedCross);
        // The fallback of -1 keeps a missing key from passing as a count that was reset to 0.
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("gameInCount", -1), c.expectedStoredCount);
        // The switch must be over before the next row, or its request would be ignored.
        stepUntil([] { return !Loading::s_isLoading && dynamic_cast<engine::TransitionFade*>(running()) == nullptr; });
    }
}

TEST_F(LoadingTest, HealthNoticeShowsOnlyOnTheReviewStore)
{
    const struct
    {
        const char* store;
        bool isVisible;
    } cases[] = {{"review", true}, {"GOOGLE_PLAY", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.store);
        VKUtils::resetForTests();
        m_side.setAnswer(78, c.store);
        // The layer is created directly, without a switch. Its layout and the notice are ready
        // after create, so no frame has to be stepped.
        Loading* layer = Loading::create(GameNumberKiteMaking, nullptr, Loading::PhaseIn);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->getLayout(), nullptr);
        engine::Node* notice = layer->getLayout()->getSubNode("HealthNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->isVisible(), c.isVisible);
    }
}

TEST_F(LoadingTest, RequestsDuringASwitchAreIgnoredWithoutChangingItsWay)
{
    Loading::gotoScene(GameNumberKiteMaking, nullptr);
    const struct
    {
        // The three requests stand for the three ways and would choose the types 3, 2 and 1. The
        // type must stay 3, the one of the switch under way.
        const char* label;
        int gameNumber;
    } requests[] = {{"curtain", GameNumberCostume}, {"loading scene", GameNumberMainMap}, {"direct", GameNumberKiteFlying}};
    for (int phase = 0; phase < 3; ++phase)
    {
        for (const auto& request : requests)
        {
            SCOPED_TRACE(request.label);
            Loading::gotoScene(request.gameNumber, nullptr);
            EXPECT_EQ(Loading::s_loadingType, 3);
        }
        // Once during each phase of the curtain.
        stepUntil([phase] {
            Loading* layer = findLoading(running());
            return !layer || layer->getPhase() > phase;
        });
    }
    stepUntil([] { return !Loading::s_isLoading; });
    // Three requests in each of three phases make nine refusals.
    EXPECT_EQ(m_engine.countLogLines(kRefusedLine), 9);
    ASSERT_EQ(g_scenes.created.size(), 1u);
    EXPECT_EQ(g_scenes.created[0].first, 1);
    EXPECT_NE(testScene(1), nullptr);
    EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
}

TEST_F(LoadingTest, NumberWithoutASceneIsLoggedAndChangesNothing)
{
    // None of these numbers has a loader: 0 lies below the first scene, 12 in a gap, and 17 above
    // the last.
    for (int number : {0, 12, 17})
    {
        SCOPED_TRACE(number);
        Loading::gotoScene(number, nullptr);
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
        // The type is still the 2 from SetUp, so the number is checked before the way is chosen.
        EXPECT_EQ(Loading::s_loadingType, 2);
        m_engine.step();
        EXPECT_EQ(findLoading(running()), nullptr);
        EXPECT_NE(testScene(14), nullptr);
    }
    EXPECT_EQ(m_engine.countLogLines("Loading::gotoScene: no registered scene"), 3);
}

// A broken curtain never strands the game: the switch goes on without the missing animation, with a log line.
TEST_F(LoadingTest, BrokenCurtainLayoutsStillFinishTheSwitch)
{
    // A layer as wide and high as the window and without children, which is the smallest layout
    // that loads.
    const std::string layer = R"("ObjectData": {"ctype": "LayerObjectData", "Name": "curtain",
        "Size": {"X": 1363, "Y": 768}})";
    // Has the closing and the idle animation but leaves out "loadingOut", so only the opening of
    // the curtain fails.
    const std::string animation = R"("Animation": {"Duration": 60, "Speed": 1, "Timelines": []},
        "AnimationList": [{"Name": "loadingIn", "StartIndex": 0, "EndIndex": 30},
                          {"Name": "loadingIdle", "StartIndex": 30, "EndIndex": 60}])";
    const struct
    {
        const char* label;
        std::string layout;
        const char* logFragment;
    } cases[] = {
        {"broken layout", "not a layout", "Loading::init: game/json/loading2.json"},
        {"no timeline", "{\"Content\": {\"Content\": {" + layer + "}}}", "no loadingIn"},
        {"no loadingOut", "{\"Content\": {\"Content\": {" + layer + ", " + animation + "}}}", "no loadingOut"},
    };
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string folder = m_engine.scratchFolder() + c.label + "/";
        // create_directories answers true only if it made a new folder, so each label must be
        // different.
        ASSERT_TRUE(std::filesystem::create_directories(folder + "game/json"));
        ASSERT_TRUE(files.writeStringToFile(c.layout, folder + "game/json/loading2.json"));
        // The scratch folder becomes the only search path, so the broken loading2.json is found
        // instead of the real one. The saved paths come back at the end of the row.
        files.setSearchPaths({folder});
        // The log and the created list both carry over between rows, and the checks below count
        // from zero.
        m_engine.clearLog();
        g_scenes.created.clear();

        Loading::gotoScene(GameNumberKiteMaking, nullptr);
        const int frames = stepUntil([] { return !Loading::s_isLoading; }, 300);
        // Without its animations the switch must still end within 120 frames, about 2 seconds; a
        // wait for an animation that is missing would reach the limit of 300.
        EXPECT_LE(frames, 120);
        EXPECT_EQ(findLoading(running()), nullptr);
        EXPECT_NE(testScene(1), nullptr);
        EXPECT_EQ(g_scenes.created.size(), 1u);
        EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
        EXPECT_GE(m_engine.countLogLines(c.logFragment), 1);
        files.setSearchPaths(searchPaths);
    }
}

// A switch asked for while the fade into the main map still runs: the later request wins, its fade ends, and
// nothing of the main map or of either switch stays alive.
TEST_F(LoadingTest, SwitchAskedForDuringTheFadeIntoTheMainMapEndsInTheLaterScene)
{
    const struct
    {
        const char* label;
        int gameNumber;
    } cases[] = {
        {"home, through the loading scene", GameNumberHome},
        {"kite flying, by a direct fade", GameNumberKiteFlying},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (!PLoader::getLoader(static_cast<GameNumber>(c.gameNumber)))
            continue;
        // Tracking is turned on before the first switch, so that the layers and transitions of
        // both switches are counted.
        engine::Ref::setLiveTracking(true);
        Loading::gotoScene(GameNumberMainMap, nullptr);
        // The name alone would already match the main map that SetUp put on screen, so the wait
        // also asks for the switch to be over.
        stepUntil([] { return testScene(14) != nullptr && !Loading::s_isLoading; });
        ASSERT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr) << "the main map is still fading in";
        // A weak pointer lets the test see later that the main map was destroyed, without keeping
        // it alive.
        const engine::WeakPtr<engine::Node> mainMap(testScene(14));
        // Half a second brings the test into the middle of the fade, and the next check makes sure
        // that it has not ended yet.
        m_engine.stepSeconds(0.5f);
        ASSERT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr);

        Loading::gotoScene(c.gameNumber, nullptr);
        const int frames = stepUntil([] {
            return !Loading::s_isLoading && dynamic_cast<engine::TransitionFade*>(running()) == nullptr;
        }, 600);
        EXPECT_LE(frames, 600);
        // Long after every timer of the first switch would have run.
        m_engine.stepSeconds(3.0f);
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_TRUE(QJToolbar::s_backKeyEnabled);
        EXPECT_EQ(dynamic_cast<engine::TransitionFade*>(running()), nullptr);
        EXPECT_EQ(findLoading(running()), nullptr);
        EXPECT_EQ(mainMap.get(), nullptr);
        ASSERT_NE(running(), nullptr);
        // The later scene must be alone on screen, without a curtain or the main map beside it.
        ASSERT_EQ(running()->getChildren().size(), 1u);
        engine::Node* shown = running()->getChildren().front();
        if (c.gameNumber == GameNumberKiteFlying)
            EXPECT_EQ(shown->getName(), "testScene16");
        else
            EXPECT_EQ(dynamic_cast<VKLayer*>(shown), nullptr) << "the home stand-in is a plain layer";
        int leftOver = 0;
        // The live objects are grouped by type name, so the sum covers any kind whose name
        // contains "TransitionFade" or "Loading". One left over would mean that an interrupted
        // switch is still held somewhere.
        for (const auto& kind : engine::Ref::liveCountsByKind())
        {
            const bool isSwitch = kind.first.find("TransitionFade") != std::string::npos ||
                                  kind.first.find("Loading") != std::string::npos;
            leftOver += isSwitch ? kind.second : 0;
        }
        EXPECT_EQ(leftOver, 0);
        engine::Ref::setLiveTracking(false);

        // Back to the main map for the next case.
        Loading::gotoScene(GameNumberMainMap, nullptr);
        // Waits for the fade as well, so that the next row does not start inside this one's
        // transition.
        stepUntil([] { return !Loading::s_isLoading && dynamic_cast<engine::TransitionFade*>(running()) == nullptr; });
    }
}
