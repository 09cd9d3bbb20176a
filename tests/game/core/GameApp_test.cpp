/*
 * Launches the whole GameApp on the test engine and judges it from outside: by the director's
 * sizes, the platform actions, the log and the state of the sounds. Each case makes its own
 * GameRun, which resets the state shared by the process before and after. A test first sets stored
 * values and platform answers, then launches, since the launch acts on them, and then steps time.
 * Delays run on stepped frames, while time away in the background is made by moving the virtual
 * clock.
 */
#include "game/core/GameApp.h"

#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Splash.h"
#include "platform/audio/AudioEngine.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "platform/value/Value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Size;
using engine::Vec2;

namespace
{

// One run of the game on the harness: the test engine with a frame size, the desktop platform side, and a
// fresh bridge, tables, language and sound controller. velli makes its view before the launch; here the
// null-GL mode stands in for it.
class GameRun
{
public:
    explicit GameRun(const Size& frame = Size(engine::Director::kDesignWidth, engine::Director::kDesignHeight))
        : m_engine(frame)
    {
        // The shared state is cleared before the launch can read it, so nothing left by an earlier
        // test gets in.
        startOver();
        engine::PlatformSide::setCurrent(&m_side);
        engine::Director::getInstance()->setHasView(true);
    }

    ~GameRun()
    {
        // The app goes first, while the engine and the platform side still exist. The bridge then
        // lets go of m_side before that member is destroyed.
        m_app.reset();
        engine::PlatformSide::setCurrent(nullptr);
        startOver();
    }

    bool launch()
    {
        // The app is kept in a member because it has to live on after this call: the tests step
        // frames and send it to the background later.
        m_app = std::make_unique<GameApp>();
        // The context attributes are set before the launch callback, and the launch test reads
        // them back afterwards.
        m_app->initGLContextAttrs();
        return m_app->applicationDidFinishLaunching();
    }

    int countActions(int code, const std::string& text) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == code && action.text == text ? 1 : 0;
        return count;
    }

    int countActions(int code) const
    {
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == code ? 1 : 0;
        return count;
    }

    engine::TestEngine& engine() { return m_engine; }
    engine::DesktopPlatformSide& side() { return m_side; }

private:
    static void startOver()
    {
        // These objects are shared by the whole process and do not go away with a GameRun, so each
        // has to be reset by hand.
        VKUtils::resetForTests();
        Common::sound.reset();
        SoundTemplate::reset();
        CommonTemplate::reset();
        ConfigLanguageSetting::release();
    }

    // Declared first, so it is built before the platform side and the app and destroyed after
    // them.
    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    std::unique_ptr<GameApp> m_app;
};

void expectSize(const Size& actual, const Size& expected)
{
    // The tolerance covers the rounding in the expected values, such as 766.69 for 766.6875.
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

} // namespace

TEST(GameApp, DesignResolutionAndScaleFactorsFollowTheFrameShape)
{
    // Apart from the wide frame, the larger of the two scales fills the screen and the rest of the
    // design area is cut off evenly. For 1280x800 the scales are 1280/1363 = 0.939 and 800/768 =
    // 1.0417. The visible width is then 1280/1.0417 = 1228.8, the origin (1363 - 1228.8)/2 = 67.1
    // and the width factor 1228.8/1363 = 0.90154.
    const struct
    {
        const char* label;
        Size frame;
        Size window;
        Size visible;
        Vec2 origin;
        float toScaleWidth;
        float toScaleHeight;
    } cases[] = {
        // Wide: fixed height, the window widened to the frame's shape, the reference 1363 x 768.
        {"2160x1080", Size(2160, 1080), Size(1536, 768), Size(1536, 768), Vec2(0, 0), 1363.0f / 1536.0f, 1.0f},
        // Exactly 16:9 is not wide: no border, the reference is the visible size.
        {"1920x1080", Size(1920, 1080), Size(1363, 768), Size(1363, 766.69f), Vec2(0, 0.66f), 1.0f, 0.99829f},
        {"1280x800", Size(1280, 800), Size(1363, 768), Size(1228.8f, 768), Vec2(67.1f, 0), 0.90154f, 1.0f},
        {"1024x768", Size(1024, 768), Size(1363, 768), Size(1024, 768), Vec2(169.5f, 0), 0.75128f, 1.0f},
        {"1363x768", Size(1363, 768), Size(1363, 768), Size(1363, 768), Vec2(0, 0), 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameRun run(c.frame);
        ASSERT_TRUE(run.launch());
        const engine::Director* director = engine::Director::getInstance();
        // The design resolution stays the same for every frame; for the wide one only the window
        // size grows, to 768 * 2160/1080 = 1536.
        expectSize(director->getDesignResolutionSize(), Size(1363, 768));
        expectSize(director->getWinSize(), c.window);
        expectSize(director->getVisibleSize(), c.visible);
        EXPECT_NEAR(director->getVisibleOrigin().x, c.origin.x, 0.01f);
        EXPECT_NEAR(director->getVisibleOrigin().y, c.origin.y, 0.01f);
        // The factors are read after the launch, which sets up the sizes they follow. They are
        // expected to five decimals, hence the finer tolerance.
        EXPECT_NEAR(TO_SCALE_WIDTH, c.toScaleWidth, 1e-4f);
        EXPECT_NEAR(TO_SCALE_HEIGHT, c.toScaleHeight, 1e-4f);
    }
}

TEST(GameApp, LaunchForcesChineseFirstInTheSearchPathAndRunsTheSplashAtSixtyFrames)
{
    GameRun run;
    // The starting state is the opposite of the result: another language is stored and the Chinese
    // folder comes last. Only the launch can bring about what is checked below.
    engine::KeyValueStore::getInstance().setIntegerForKey("LanguageType", 3);
    engine::FileUtils::getInstance().setSearchPaths({"", "zh-cn/"});
    engine::GLContextAttributes unset;
    // With all bits at zero, the 8, 24 and 8 found later must have been set during the launch.
    unset.redBits = unset.greenBits = unset.blueBits = unset.alphaBits = unset.depthBits = unset.stencilBits = 0;
    engine::Application::setGLContextAttributes(unset);
    ASSERT_TRUE(run.launch());

    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("LanguageType", -1), 1);
    // The list still has two entries, so the Chinese folder was moved to the front and not added a
    // second time.
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (std::vector<std::string>{"zh-cn/", ""}));

    const engine::GLContextAttributes attributes = engine::Application::getGLContextAttributes();
    for (int bits : {attributes.redBits, attributes.greenBits, attributes.blueBits, attributes.alphaBits})
        EXPECT_EQ(bits, 8);
    EXPECT_EQ(attributes.depthBits, 24);
    EXPECT_EQ(attributes.stencilBits, 8);
    EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);

    // One frame is stepped so that the director has taken up the scene before it is asked for.
    run.engine().step();
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    // This also guards the access to the first child below.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<const Splash*>(scene->getChildren()[0]), nullptr);

    EXPECT_EQ(run.countActions(136, "2"), 1) << "native version reported";
    EXPECT_EQ(run.countActions(89), 1) << "more-games events asked for";
    EXPECT_TRUE(run.engine().hasLogLine("applicationDidFinishLaunching: -- APP TARGET Google --"));
}

TEST(GameApp, AdSwitchFollowsStoreChannelAndTheNewAdRule)
{
    // Without the new rule the store's name decides: "review" and "China_Telecom" switch ads off,
    // while "XIAOMI" and an empty answer leave them on. Under the new rule those two names alone
    // no longer switch them off, but "review" together with the channel "HUAWEI" still does.
    const struct
    {
        const char* label;
        const char* store;
        const char* channel;
        bool isNewAdRule;
        bool isDisabled;
    } cases[] = {
        {"ordinary store", "GOOGLE_PLAY", "GOOGLE_PLAY", false, false},
        {"no store answer", "", "", false, false},
        {"review", "review", "GOOGLE_PLAY", false, true},
        {"China_Telecom", "China_Telecom", "", false, true},
        {"XIAOMI", "XIAOMI", "", false, false},
        {"review, then the new rule", "review", "GOOGLE_PLAY", true, false},
        {"review, the new rule on HUAWEI", "review", "HUAWEI", true, true},
        {"China_Telecom, the new rule without a channel", "China_Telecom", "", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameRun run;
        // Question 78 is answered with the store and 126 with the channel. Both answers, and the
        // stored flag below, must be in place before the launch, which works out the ad switch.
        run.side().setAnswer(78, c.store);
        run.side().setAnswer(126, c.channel);
        if (c.isNewAdRule)
            engine::KeyValueStore::getInstance().setIntegerForKey("IsNewZentorAndroidNativeVersion", 1);
        ASSERT_TRUE(run.launch());
        EXPECT_EQ(VKUtils::isAdsDisabled(), c.isDisabled);
    }
}

TEST(GameApp, SessionJobsRunOnceTwoSecondsAfterLaunch)
{
    GameRun run;
    ASSERT_TRUE(run.launch());
    // The launch itself starts the delay. The checks at 1.9 s and 2.1 s lie on either side of the
    // two seconds, and the last one shows that the jobs do not repeat.
    run.engine().stepSeconds(1.9f);
    EXPECT_EQ(run.countActions(21), 0);
    run.engine().stepSeconds(0.2f);
    EXPECT_EQ(run.countActions(21), 1);
    EXPECT_EQ(run.countActions(22), 1);
    run.engine().stepSeconds(5.0f);
    EXPECT_EQ(run.countActions(21), 1);
}

TEST(GameApp, BackgroundStopsTheLoopAndPausesSoundsUntilTheForeground)
{
    GameRun run;
    ASSERT_TRUE(run.launch());
    run.engine().step();
    const int id = Common::sound.play("Common:button");
    // -1 would mean that no sound was started, and then the checks of its state would say nothing.
    ASSERT_NE(id, -1);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    ASSERT_EQ(audio.getState(id), engine::AudioEngine::kStatePlaying);

    run.engine().enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio.getState(id), engine::AudioEngine::kStatePaused);
    // The count is taken after the loop has stopped, so ten more steps must leave it as it is.
    const unsigned long frames = engine::Director::getInstance()->getTotalFrames();
    run.engine().step(10);
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames) << "no frames in the background";

    run.engine().enterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    // The same id plays again, so the sound was resumed and not started anew.
    EXPECT_EQ(audio.getState(id), engine::AudioEngine::kStatePlaying);
}

TEST(GameApp, ReturningAfterAMinuteRerunsTheSessionJobsAShorterPauseOnlyLogs)
{
    const char* const kShortPauseLine = "applicationWillEnterForeground: session resume less than: 60000";
    // The limit is inclusive: 59.999 s away only logs a line, while 60.0 s counts as a new
    // session. The full-screen ad, action 31 with text "2", is expected only for "GOOGLE_PLAY".
    // "XIAOMI" reruns the jobs without it, and "Huawei_InTouch" gets neither.
    const struct
    {
        const char* label;
        const char* store;
        double awaySeconds;
        bool isInterstitial;
        int jobRuns;
        bool isLogged;
    } cases[] = {
        {"59999 ms", "GOOGLE_PLAY", 59.999, false, 0, true},
        {"60000 ms", "GOOGLE_PLAY", 60.0, true, 1, false},
        {"an hour", "GOOGLE_PLAY", 3600.0, true, 1, false},
        {"60000 ms on another store", "XIAOMI", 60.0, false, 1, false},
        {"60000 ms on the store without jobs", "Huawei_InTouch", 60.0, false, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameRun run;
        run.side().setAnswer(78, c.store);
        ASSERT_TRUE(run.launch());
        // Three seconds let the launch's own jobs run. Their actions and the log are then cleared,
        // so what is counted below comes from the return alone.
        run.engine().stepSeconds(3.0f);
        run.side().clearActions();
        run.engine().clearLog();

        run.engine().enterBackground();
        // The clock is moved while the app is in the background, and no frames are stepped for it,
        // so an hour away costs no more than a minute.
        engine::Clock::advanceVirtual(c.awaySeconds);
        run.engine().enterForeground();
        EXPECT_EQ(run.countActions(31, "2"), c.isInterstitial ? 1 : 0);
        EXPECT_EQ(run.engine().hasLogLine(kShortPauseLine), c.isLogged);
        // The rerun jobs wait their two seconds again, counted from the return, while the ad was
        // already checked without stepping a frame.
        run.engine().stepSeconds(1.9f);
        EXPECT_EQ(run.countActions(21), 0) << "not before 2 s";
        run.engine().stepSeconds(0.2f);
        EXPECT_EQ(run.countActions(21), c.jobRuns);
        EXPECT_EQ(run.countActions(22), c.jobRuns);
        run.engine().stepSeconds(5.0f);
        EXPECT_EQ(run.countActions(21), c.jobRuns);
    }
}

TEST(GameApp, MoreGamesPanelEventsPlayTheirSounds)
{
    const struct
    {
        const char* label;
        engine::Value payload;
        const char* key;
    } cases[] = {
        {"show", engine::Value("show"), "Common:popup"},
        {"close", engine::Value("close"), "Common:close"},
        {"selected", engine::Value("selected"), "Common:button"},
        {"another text", engine::Value("hidden"), nullptr},
        {"a number", engine::Value(68), nullptr},
        {"no text", engine::Value(), nullptr},
    };
    // Each case is checked against all three sounds, so a wrong sound fails as well as a missing
    // one.
    const char* const keys[] = {"Common:popup", "Common:close", "Common:button"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameRun run;
        ASSERT_TRUE(run.launch());
        // The dispatcher takes a pointer that is not const, and the cases are const, so it is
        // given a copy.
        engine::Value payload = c.payload;
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("qjMoreGameEvent", &payload);
        for (const char* key : keys)
        {
            SCOPED_TRACE(key);
            // An audioId of -1 means that the sound has not been played in this run.
            const bool isPlayed = Common::sound.getFreeConParam(key)->audioId != -1;
            // The null test comes first, because making a std::string from a null pointer is
            // undefined. For a case without a key the right side is false, so no sound may have
            // played.
            EXPECT_EQ(isPlayed, c.key != nullptr && std::string(c.key) == key);
        }
    }
}

TEST(GameApp, MoreGamesPanelEventsArriveFromThePlatformSide)
{
    GameRun run;
    ASSERT_TRUE(run.launch());
    // The event now enters as a native callback and not through the dispatcher. Code 69 has to end
    // in the close sound and must not start the popup one.
    run.side().sendNativeCallback(0, "", 69);
    // The frames stepped here give the event time to arrive before the sounds are looked at.
    run.engine().stepSeconds(0.2f);
    EXPECT_NE(Common::sound.getFreeConParam("Common:close")->audioId, -1);
    EXPECT_EQ(Common::sound.getFreeConParam("Common:popup")->audioId, -1);
}
