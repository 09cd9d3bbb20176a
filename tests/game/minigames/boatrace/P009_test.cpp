#include "game/minigames/boatrace/P009.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "game/minigames/boatrace/Boat.h"
#include "game/minigames/boatrace/Obstacle.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

using engine::Vec2;

const char* const kScriptedStages = VELLI_TEST_DATA "/game/minigames/boatrace/data";
const Vec2 kLaneTap[] = {Vec2(681, 600), Vec2(681, 335), Vec2(681, 130)};

// The whole scene on the virtual clock: opened through the scene switch from a blank scene, played by touch.
class P009Test : public ::testing::Test
{
protected:
    explicit P009Test(const engine::Size& window = engine::Size(1363, 768)) : m_engine(window)
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::PlatformSide::setCurrent(&m_side);
        engine::Random::seedEngine(9);
        engine::Random::setDeviceSeed(9);
        GameManager::getInstance()->setIsfirstPlayBoat(true);
    }
    ~P009Test() override
    {
        Common::sound.reset();
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
        GameManager::getInstance()->setIsfirstPlayBoat(true);
    }

    // The same stage text under all seven keys, ahead of the sample file.
    void useStage(const std::string& text)
    {
        const std::string folder = m_engine.scratchFolder() + "stages/";
        const std::string path = folder + "game/p009_boating/p009config.plist";
        std::filesystem::create_directories(folder + "game/p009_boating");
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (int stage = 1; stage <= 7; ++stage)
            out << "<key>stage0" << stage << "</key><string>" << text << "</string>\n";
        out << "</dict>\n</plist>\n";
        useStageFolder(folder);
    }
    void useStageFolder(const std::string& folder)
    {
        engine::FileUtils::getInstance().addSearchPath(folder, true);
    }

    P009* runningGame() const
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        for (engine::Node* child : scene->getChildren())
        {
            if (auto* game = dynamic_cast<P009*>(child))
                return game;
        }
        return nullptr;
    }

    // Through the scene switch, until the scene has entered.
    P009* open()
    {
        m_engine.runScene(engine::Scene::create());
        Loading::gotoScene(GameNumberBoatRace, nullptr);
        for (int i = 0; i < 60 * 20; ++i)
        {
            m_engine.step();
            P009* game = runningGame();
            if (game && game->hasEnterTransitionFinished() && !Loading::s_isLoading)
            {
                m_game = game;
                return game;
            }
        }
        return nullptr;
    }

    engine::Node* node(const std::string& name) const { return m_game ? m_game->layoutNode(name) : nullptr; }

    // Steps until the condition holds; false after the limit.
    bool stepUntil(const std::function<bool()>& condition, float limitSeconds = 200.0f)
    {
        for (int i = 0; i < static_cast<int>(limitSeconds * 60.0f); ++i)
        {
            if (condition())
                return true;
            m_engine.step();
        }
        return condition();
    }
    bool isHintShown() const
    {
        engine::Node* hand = node("hand03");
        return hand && hand->isVisible();
    }
    bool canTouch() const
    {
        Boat* boat = m_game->getBoat();
        return boat->getSpeedX() > 0.0f && !boat->isChangingLine() && !m_game->isFinished();
    }

    void tapLane(int lane)
    {
        m_engine.touchBegan(1, kLaneTap[lane - 1]);
        m_engine.step();
        m_engine.touchEnded(1, kLaneTap[lane - 1]);
        m_engine.step();
    }
    void swipe(bool up)
    {
        const Vec2 from(681, 335);
        const Vec2 to(681, up ? 365 : 305);
        m_engine.touchBegan(1, from);
        m_engine.step();
        m_engine.touchMoved(1, to);
        m_engine.step();
        m_engine.touchEnded(1, to);
        m_engine.step();
    }

    int analytics(const std::string& text) const
    {
        int count = 0;
        for (const std::string& action : m_side.actionTexts())
            count += action == "43:" + text;
        return count;
    }
    static int audioId(const std::string& key) { return Common::sound.getFreeConParam(key)->audioId; }

    static P021* findPopup(engine::Node* root)
    {
        if (auto* popup = dynamic_cast<P021*>(root))
            return popup;
        for (engine::Node* child : root->getChildren())
        {
            if (P021* popup = findPopup(child))
                return popup;
        }
        return nullptr;
    }
    // Steps until the finish popup shows; its hearts, or 0.
    int playToFinish()
    {
        if (!stepUntil([this] { return m_game->hasFinishedGame(); }, 300.0f))
            return 0;
        P021* popup = findPopup(engine::Director::getInstance()->getRunningScene());
        if (!popup)
            return -1;
        EXPECT_EQ(popup->getGameNumber(), GameNumberBoatRace);
        return popup->getStars();
    }

    // Run A: the first race, two hinted lane changes, then the race in lane 1 without a crash.
    void playFirstRace();
    // A later race that meets the first rocks in lane 2: after each crash the boat dodges to lane 3, and
    // for the first `returns` rocks the child goes back to lane 2 (by swipe where `bySwipe` says so).
    void playCrashingRace(int crashes, int returns, const std::function<bool(int)>& bySwipe);

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
    P009* m_game = nullptr;
};

TEST(P009Rules, RaceTimeGivesHearts)
{
    struct Case
    {
        float seconds;
        int stars;
    };
    const Case cases[] = {{0.0f, 3}, {100.9f, 3}, {101.0f, 2}, {120.9f, 2}, {121.0f, 1}, {500.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(P009::starsForTime(c.seconds), c.stars);
    }
}

TEST(P009Rules, ControlEventNamesTheCommonerInput)
{
    EXPECT_STREQ(P009::controlEventValue(2, 1), "slide");
    EXPECT_STREQ(P009::controlEventValue(1, 2), "click");
    EXPECT_EQ(P009::controlEventValue(3, 3), nullptr);
    EXPECT_EQ(P009::controlEventValue(0, 0), nullptr);
}

TEST(P009Rules, BandJumpsForwardOnlyOnceFullyOut)
{
    struct Case
    {
        float x;
        float expected;
    };
    const Case cases[] = {{-1401.0f, 1399.0f}, {-1400.0f, -1400.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        engine::Node* band = engine::Node::create();
        band->setContentSize(engine::Size(1400, 100));
        band->setPositionX(c.x);
        P009::scrollBgLayer(band);
        EXPECT_FLOAT_EQ(band->getPositionX(), c.expected);
    }
}

TEST_F(P009Test, RegistersAndSetsTheCourseUp)
{
    ASSERT_NE(PLoader::getLoader(GameNumberBoatRace), nullptr);
    useStageFolder(kScriptedStages);
    P009* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameNumber(), GameNumberBoatRace);
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstPlayBoat());
    // The first race: two tutorial rocks, the gates and ten rocks.
    ASSERT_EQ(game->getObstacles().size(), 14u);
    EXPECT_TRUE(game->getObstacles()[0]->isTutorial());
    EXPECT_TRUE(game->getObstacles()[1]->isTutorial());
    EXPECT_FALSE(game->getObstacles()[2]->isTutorial());
    EXPECT_EQ(game->getStartPosition(), 5000.0f);
    EXPECT_EQ(game->getFinishPosition(), 65000.0f);
    EXPECT_EQ(game->getRaceLength(), 60000.0f);
    EXPECT_EQ(node("line01Layer")->getLocalZOrder(), 368999999);
    EXPECT_EQ(node("line04Layer")->getLocalZOrder(), 768999999);
    EXPECT_EQ(node("ball2Repeat")->getLocalZOrder(), 518999999);
    EXPECT_EQ(node("UI")->getParent(), game->getTopLayer());
    EXPECT_EQ(game->getSceneLayout()->getSubLabel("gold2")->getString(), "0");
    EXPECT_FALSE(node("hand03")->isVisible());
    EXPECT_FALSE(node("arrow")->isVisible());
    Boat* boat = game->getBoat();
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->getParent(), node("moveLayer"));
    EXPECT_FLOAT_EQ(boat->getSavedPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(boat->getScale(), 0.8f);
    EXPECT_EQ(boat->getPassengerCount(), 3u);
}

TEST_F(P009Test, ScriptedFirstRaceWithTheTutorialGivesThreeHearts)
{
    useStageFolder(kScriptedStages);
    ASSERT_NE(open(), nullptr);
    playFirstRace();
    // The boat stopped scrolling past the finish: the bar stays full.
    EXPECT_FLOAT_EQ(m_game->getProgressBar()->getPercentage(), 100.0f);
    // What the race leaves for the main map.
    P021* popup = findPopup(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(popup, nullptr);
    popup->onOkButtonClick(nullptr, nullptr);
    ASSERT_TRUE(stepUntil([] { return GameManager::getInstance()->lastFinishedGame == GameNumberBoatRace; }, 3.0f));
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberBoatRace);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstPlayBoat());
}

void P009Test::playFirstRace()
{
    Boat* boat = m_game->getBoat();
    engine::Node* course = node("moveLayer");
    // The world stands still until the boat has reached its place.
    ASSERT_TRUE(stepUntil([&] { return m_game->isReached(); }, 5.0f));
    EXPECT_NEAR(boat->getPositionX(), boat->getSavedPosition().x, 12.0f);

    ASSERT_TRUE(stepUntil([this] { return isHintShown(); }, 10.0f));
    EXPECT_EQ(m_game->getHintLine(), 3);
    EXPECT_NE(audioId("P009:vo_02"), -1);
    // Frozen: neither the boat nor the world moves, while the skeletons go on.
    const float frozenX = boat->getPositionX();
    const float frozenCourse = course->getPositionX();
    const float waterTime = boat->getWaterDown()->getCurrent(0)->getTime();
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(boat->getPositionX(), frozenX);
    EXPECT_EQ(course->getPositionX(), frozenCourse);
    EXPECT_NE(boat->getWaterDown()->getCurrent(0)->getTime(), waterTime);
    // A swipe the wrong way does nothing.
    swipe(true);
    EXPECT_EQ(m_game->getHintLine(), 3);
    EXPECT_EQ(boat->getPositionX(), frozenX);
    tapLane(3);
    EXPECT_EQ(m_game->getHintLine(), -1);
    EXPECT_FALSE(isHintShown());
    EXPECT_GT(boat->getPositionX(), frozenX);

    ASSERT_TRUE(stepUntil([this] { return isHintShown(); }, 10.0f));
    EXPECT_EQ(m_game->getHintLine(), 2);
    tapLane(2);

    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted(); }, 20.0f));
    EXPECT_EQ(m_game->getCrashCount(), 0);
    m_engine.stepSeconds(0.5f);
    ASSERT_TRUE(canTouch());
    swipe(true);
    EXPECT_EQ(boat->getCurrentLine(), 1);

    // The ripple comes back beyond the right edge whenever it leaves on the left.
    VKSprite* ripple = m_game->getSceneLayout()->getSubSprite("ripple");
    float rippleX = ripple->getPositionWorld().x;
    int rippleReturns = 0;
    ASSERT_TRUE(stepUntil([&] {
        const float x = ripple->getPositionWorld().x;
        if (x > rippleX + 100.0f)
        {
            ++rippleReturns;
            const float right = engine::Director::getInstance()->getVisibleSize().width + 40.0f;
            EXPECT_GE(x, right + 200.0f - 8.0f);
            EXPECT_LE(x, right + 700.0f + 8.0f);
        }
        rippleX = x;
        return m_game->isFinished();
    }));
    EXPECT_GT(rippleReturns, 0);
    EXPECT_EQ(m_game->getSceneLayout()->getSubLabel("time2")->getString(), "01:33");
    EXPECT_EQ(playToFinish(), 3);
    EXPECT_NEAR(m_game->getRaceTime(), 93.9f, 0.3f);
    EXPECT_EQ(m_game->getCrashCount(), 0);
    EXPECT_EQ(analytics("p009control,click"), 1);
    EXPECT_EQ(analytics("p009hit,hit_0"), 1);
}

void P009Test::playCrashingRace(int crashes, int returns, const std::function<bool(int)>& bySwipe)
{
    Boat* boat = m_game->getBoat();
    // No tutorial: the boat stops at the start gate and waits for the countdown.
    ASSERT_TRUE(stepUntil([boat] { return boat->getSpeedX() == 0.0f && boat->getPositionX() > 1000.0f; }, 10.0f));
    EXPECT_NEAR(boat->getPositionX(), 1500.0f - 180.0f, 12.0f);
    EXPECT_EQ(m_game->getHintLine(), -1);
    // Touches during the countdown are refused.
    tapLane(3);
    EXPECT_EQ(m_game->getTapCount(), 0);
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted(); }, 5.0f));
    for (int crash = 1; crash <= crashes; ++crash)
    {
        SCOPED_TRACE(crash);
        ASSERT_TRUE(stepUntil([this, crash] { return m_game->getCrashCount() == crash; }, 30.0f));
        EXPECT_EQ(boat->getSpeedX(), 0.0f);
        EXPECT_EQ(boat->getAccelSpeedX(), 0.0f);
        // Touches are refused while the boat stands.
        swipe(false);
        EXPECT_EQ(boat->getCurrentLine(), 2);
        m_engine.stepSeconds(1.25f);
        EXPECT_FALSE(boat->isChangingLine());
        ASSERT_TRUE(stepUntil([boat] { return boat->isChangingLine(); }, 0.2f));
        ASSERT_TRUE(stepUntil([this] { return canTouch() && m_game->getBoat()->getCurrentLine() == 3; }, 5.0f));
        EXPECT_EQ(boat->getAccelSpeedX(), 200.0f);
        if (crash > returns)
            continue;
        m_engine.stepSeconds(2.2f);
        if (bySwipe(crash))
            swipe(true);
        else
            tapLane(2);
        EXPECT_EQ(boat->getCurrentLine(), 2);
    }
}

TEST_F(P009Test, ScriptedSecondRaceWithThreeCrashesGivesTwoHearts)
{
    useStageFolder(kScriptedStages);
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(m_game->getObstacles().size(), 12u);
    playCrashingRace(3, 2, [](int crash) { return crash == 1; });
    EXPECT_EQ(playToFinish(), 2);
    EXPECT_NEAR(m_game->getRaceTime(), 103.3f, 0.5f);
    EXPECT_EQ(m_game->getCrashCount(), 3);
    EXPECT_EQ(analytics("p009control,click") + analytics("p009control,slide"), 0);
    EXPECT_EQ(analytics("p009hit,hit_3"), 1);
}

TEST_F(P009Test, ScriptedRaceHittingEveryRockGivesOneHeart)
{
    useStageFolder(kScriptedStages);
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    playCrashingRace(10, 9, [](int) { return true; });
    EXPECT_EQ(playToFinish(), 1);
    EXPECT_NEAR(m_game->getRaceTime(), 125.0f, 0.8f);
    EXPECT_EQ(analytics("p009control,slide"), 1);
    EXPECT_EQ(analytics("p009hit,hit_10"), 1);
}

class P009WideTest : public P009Test
{
protected:
    P009WideTest() : P009Test(engine::Size(1536, 768)) {}
};

TEST_F(P009WideTest, ScriptedFirstRaceOnAWideScreenGivesThreeHearts)
{
    useStageFolder(kScriptedStages);
    ASSERT_NE(open(), nullptr);
    EXPECT_GT(m_game->getDesignOrigin().x, 0.0f);
    playFirstRace();
}

} // namespace
