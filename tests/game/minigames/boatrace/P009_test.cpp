/*
 * Plays the boat race on a virtual clock and checks the rules, the race script and the edge cases
 * of a course. The scene tests choose a stage text and, for a race after the first, clear the
 * first-play flag, and they do both before open(), since opening reads them. From then on they
 * drive the game by touches and clock steps and read the results from the boat, the obstacle list,
 * the sound ids and the analytics lines. The first-play flag and the sound table are global, so
 * the fixture sets the flag back and the sound checks compare play ids instead of absolute values.
 * The plain rule tests call static functions of P009 and need no scene.
 */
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
#include "platform/host/GLView.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using engine::Vec2;

const char* const kScriptedStages = VELLI_TEST_DATA "/game/minigames/boatrace/data";
// Lanes count from 1 at the top to 3 at the bottom, so lane 1 is the point at y 600 and lane 3 the
// one at y 130.
const Vec2 kLaneTap[] = {Vec2(681, 600), Vec2(681, 335), Vec2(681, 130)};

// The whole scene on the virtual clock: opened through the scene switch from a blank scene, played by touch.
class P009Test : public minigametest::MiniGameTest
{
protected:
    // The wide-screen fixture passes another window here; the other tests run in the design frame.
    explicit P009Test(const engine::Size& window = minigametest::kDesignFrame) : MiniGameTest(window)
    {
        // Fixed seeds make random choices repeat from run to run. The test with the broken stages
        // depends on which stage is drawn with them, so a new seed can change its result.
        engine::Random::seedEngine(9);
        engine::Random::setDeviceSeed(9);
        // The flag lives in a singleton that outlasts a test, so it is set before the body runs
        // and again in the destructor. Tests of a later race clear it themselves.
        GameManager::getInstance()->setIsfirstPlayBoat(true);
    }
    ~P009Test() override { GameManager::getInstance()->setIsfirstPlayBoat(true); }

    // The same stage text under all seven keys, ahead of the sample file.
    void useStage(const std::string& text)
    {
        const std::string folder = m_engine.scratchFolder() + "stages/";
        const std::string path = folder + "game/p009_boating/p009config.plist";
        std::filesystem::create_directories(folder + "game/p009_boating");
        // The stream stays open until this function returns, and its last buffered text reaches
        // the file then. The scene must therefore be opened after the call and not from within it.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        // Whichever of the seven stages the game picks, it gets this text, so the test doesn't
        // depend on the draw.
        for (int stage = 1; stage <= 7; ++stage)
            out << "<key>stage0" << stage << "</key><string>" << text << "</string>\n";
        out << "</dict>\n</plist>\n";
        useStageFolder(folder);
    }
    void useStageFolder(const std::string& folder)
    {
        // The folder has to mirror the game's own path below it, because the search path is joined
        // with "game/p009_boating/p009config.plist".
        engine::FileUtils::getInstance().addSearchPath(folder, true);
    }

    // Through the scene switch, until the scene has entered.
    P009* open()
    {
        // Both conditions are needed: the enter transition must be over and the loading flag
        // cleared, within 20 s. Callers assert on the returned pointer before they touch m_game.
        m_game = enterThroughLoading<P009>(GameNumberBoatRace, [](P009* game) {
            return game->hasEnterTransitionFinished() && !Loading::s_isLoading;
        }, 20.0f);
        return m_game;
    }

    // Gives null before open(), so a lookup without a scene doesn't dereference m_game.
    engine::Node* node(const std::string& name) const { return m_game ? m_game->layoutNode(name) : nullptr; }

    bool isHintShown() const
    {
        engine::Node* hand = node("hand03");
        return hand && hand->isVisible();
    }
    // Repeats the conditions under which the game takes a touch: the boat moves forward, no lane
    // change runs and the race isn't over. Tests wait for it before a touch that must count.
    bool canTouch() const
    {
        Boat* boat = m_game->getBoat();
        return boat->getSpeedX() > 0.0f && !boat->isChangingLine() && !m_game->isFinished();
    }

    // Takes lanes 1 to 3; the lane is not checked before it indexes the table. Press and release
    // each get a frame, so the call moves the clock on by two frames, which matters where a test
    // measures short times afterwards.
    void tapLane(int lane)
    {
        m_engine.touchBegan(1, kLaneTap[lane - 1]);
        m_engine.step();
        m_engine.touchEnded(1, kLaneTap[lane - 1]);
        m_engine.step();
    }
    // Moves the finger 30 units up or down from the middle lane's tap point, 335 to 365 or 305.
    // The call takes three frames, and the start point stays the same whatever lane the boat is
    // in, because a swipe is relative.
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

    // An id of -1 means that the key has not been played, which is how the tests tell whether a
    // voice line was heard.
    static int audioId(const std::string& key) { return Common::sound.getFreeConParam(key)->audioId; }

    // Steps until the finish popup shows; its hearts, or 0.
    int playToFinish()
    {
        // The results are kept apart: 0 means that the race did not end within 300 s, -1 that it
        // ended without a popup, and 1 to 3 are hearts. Plain returns are used because a fatal
        // gtest assertion can't stand in a function that returns a value.
        if (!stepUntil([this] { return m_game->hasFinishedGame(); }, 300.0f))
            return 0;
        P021* popup = minigametest::findShown<P021>();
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

    P009* m_game = nullptr;
};

// Checks both sides of the two limits: a time below 101 s gives three hearts, one below 121 s two,
// anything later one. The limit itself belongs to the lower grade, so 101.0 already gives 2.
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

// The first argument counts swipes and the second taps. A tie has no commoner input, so the result
// is null and the races below then expect no control event.
TEST(P009Rules, ControlEventNamesTheCommonerInput)
{
    EXPECT_STREQ(P009::controlEventValue(2, 1), "slide");
    EXPECT_STREQ(P009::controlEventValue(1, 2), "click");
    EXPECT_EQ(P009::controlEventValue(3, 3), nullptr);
    EXPECT_EQ(P009::controlEventValue(0, 0), nullptr);
}

// A band of width 1400 jumps by twice its width once it is past -1400: -1401 + 2800 = 1399. The
// one unit of overshoot is kept, so no gap opens between bands, and at exactly -1400 it still
// stays.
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
    // The game is found by its number through the loader table, so a missing registration fails
    // here before a scene is opened.
    ASSERT_NE(PLoader::getLoader(GameNumberBoatRace), nullptr);
    useStageFolder(kScriptedStages);
    P009* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameNumber(), GameNumberBoatRace);
    // Opening the scene uses up the first-play flag, so the next race would come without the
    // tutorial.
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstPlayBoat());
    // The first race: two tutorial rocks, the gates and ten rocks.
    ASSERT_EQ(game->getObstacles().size(), 14u);
    EXPECT_TRUE(game->getObstacles()[0]->isTutorial());
    EXPECT_TRUE(game->getObstacles()[1]->isTutorial());
    EXPECT_FALSE(game->getObstacles()[2]->isTutorial());
    EXPECT_EQ(game->getStartPosition(), 5000.0f);
    EXPECT_EQ(game->getFinishPosition(), 65000.0f);
    // The race is measured from gate to gate, 65000 - 5000 = 60000; the tutorial stretch before
    // the start gate isn't part of it.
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
    // The boat is a child of the scrolling layer, so its x is a place on the course and grows
    // during the race, while its place on the screen depends on the layer too.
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
    P021* popup = minigametest::findShown<P021>();
    ASSERT_NE(popup, nullptr);
    // The handler is called directly, as the popup's button would do, and the result is then
    // awaited because it arrives some frames later.
    popup->onOkButtonClick(nullptr, nullptr);
    ASSERT_TRUE(stepUntil([] { return GameManager::getInstance()->lastFinishedGame == GameNumberBoatRace; }, 3.0f));
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberBoatRace);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstPlayBoat());
}

// Plays the race script shared by the normal and the wide window: both hints are obeyed, then lane
// 1 is kept to the end. It expects a first race with the sample stages, already opened, and leaves
// the finish popup showing for the caller.
void P009Test::playFirstRace()
{
    Boat* boat = m_game->getBoat();
    engine::Node* course = node("moveLayer");
    // The world stands still until the boat has reached its place.
    ASSERT_TRUE(stepUntil([&] { return m_game->isReached(); }, 5.0f));
    EXPECT_NEAR(boat->getPositionX(), boat->getSavedPosition().x, 12.0f);

    ASSERT_TRUE(stepUntil([this] { return isHintShown(); }, 10.0f));
    // The boat is in lane 2 and the hint names the lane to go to, here 3. A value of -1 means that
    // no hint is waiting.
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
    // The two frames inside tapLane() are enough to show that the right touch sets the boat going
    // again.
    EXPECT_GT(boat->getPositionX(), frozenX);

    ASSERT_TRUE(stepUntil([this] { return isHintShown(); }, 10.0f));
    EXPECT_EQ(m_game->getHintLine(), 2);
    tapLane(2);

    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted(); }, 20.0f));
    EXPECT_EQ(m_game->getCrashCount(), 0);
    // The boat starts from a standstill at the gate, and canTouch() wants a forward speed, so it
    // gets half a second to pick up.
    m_engine.stepSeconds(0.5f);
    ASSERT_TRUE(canTouch());
    swipe(true);
    // The current lane is already the target while the change still runs, so it can be read
    // straight after the swipe.
    EXPECT_EQ(boat->getCurrentLine(), 1);

    // The ripple comes back beyond the right edge whenever it leaves on the left.
    VKSprite* ripple = m_game->getSceneLayout()->getSubSprite("ripple");
    // World coordinates are used because the question is where the ripple stands relative to the
    // screen edge, not to its parent.
    float rippleX = ripple->getPositionWorld().x;
    int rippleReturns = 0;
    ASSERT_TRUE(stepUntil([&] {
        const float x = ripple->getPositionWorld().x;
        // The ripple drifts left, so a jump of more than 100 to the right within one frame can
        // only be a return.
        if (x > rippleX + 100.0f)
        {
            ++rippleReturns;
            // The bounds follow the visible width. With a width of 1536 the edge value is 1576,
            // and the ripple must return between 1768 and 2284, which includes 8 units of slack at
            // both ends.
            const float right = engine::Director::getInstance()->getVisibleSize().width + 40.0f;
            EXPECT_GE(x, right + 200.0f - 8.0f);
            EXPECT_LE(x, right + 700.0f + 8.0f);
        }
        // Updated each frame, so the comparison above measures one frame's movement and not the
        // distance since the last return.
        rippleX = x;
        return m_game->isFinished();
    }, 200.0f));
    EXPECT_GT(rippleReturns, 0);
    // The label drops the fraction: 93.9 s shows as 01:33 and not as 01:34.
    EXPECT_EQ(m_game->getSceneLayout()->getSubLabel("time2")->getString(), "01:33");
    EXPECT_EQ(playToFinish(), 3);
    EXPECT_NEAR(m_game->getRaceTime(), 93.9f, 0.3f);
    EXPECT_EQ(m_game->getCrashCount(), 0);
    // Two taps stand against one accepted swipe, so the event says click. If the refused swipe
    // during the hint were counted, there would be a tie and no event.
    EXPECT_EQ(countAnalytics("p009control,click"), 1);
    EXPECT_EQ(countAnalytics("p009hit,hit_0"), 1);
}

// Plays a race without the tutorial up to the last planned crash and leaves the rest to
// playToFinish(). With 3 crashes and 2 returns the boat goes back to lane 2 twice and stays in
// lane 3 after the third rock, so no further rock is met.
void P009Test::playCrashingRace(int crashes, int returns, const std::function<bool(int)>& bySwipe)
{
    Boat* boat = m_game->getBoat();
    // No tutorial: the boat stops at the start gate and waits for the countdown.
    ASSERT_TRUE(stepUntil([boat] { return boat->getSpeedX() == 0.0f && boat->getPositionX() > 1000.0f; }, 10.0f));
    EXPECT_NEAR(boat->getPositionX(), 1500.0f - 180.0f, 12.0f);
    EXPECT_EQ(m_game->getHintLine(), -1);
    // Touches during the countdown are refused.
    tapLane(3);
    // Refused touches must not reach the counters, because these decide the control event at the
    // end.
    EXPECT_EQ(m_game->getTapCount(), 0);
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted(); }, 5.0f));
    for (int crash = 1; crash <= crashes; ++crash)
    {
        SCOPED_TRACE(crash);
        // Waits for this very count, so a rock that was counted twice would run into the time
        // limit instead of passing.
        ASSERT_TRUE(stepUntil([this, crash] { return m_game->getCrashCount() == crash; }, 30.0f));
        EXPECT_EQ(boat->getSpeedX(), 0.0f);
        // The acceleration has to be zero as well as the speed, or the boat would push on against
        // the rock in the next frame.
        EXPECT_EQ(boat->getAccelSpeedX(), 0.0f);
        // Touches are refused while the boat stands.
        swipe(false);
        EXPECT_EQ(boat->getCurrentLine(), 2);
        // Pins the moment of the dodge: it hasn't begun after 1.25 s and must begin within the
        // next 0.2 s.
        m_engine.stepSeconds(1.25f);
        EXPECT_FALSE(boat->isChangingLine());
        ASSERT_TRUE(stepUntil([boat] { return boat->isChangingLine(); }, 0.2f));
        // Waits for the end of the dodge as well as for the lane, because the lane number changes
        // as soon as the dodge begins.
        ASSERT_TRUE(stepUntil([this] { return canTouch() && m_game->getBoat()->getCurrentLine() == 3; }, 5.0f));
        EXPECT_EQ(boat->getAccelSpeedX(), 200.0f);
        if (crash > returns)
            continue;
        // The rock that was hit stays active, so the boat needs this time in lane 3 to get past
        // it. Going back sooner could hit the same rock again and spoil the count.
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
    // Two fewer than in the first race, since the two tutorial rocks are left out: 14 - 2 = 12.
    EXPECT_EQ(m_game->getObstacles().size(), 12u);
    playCrashingRace(3, 2, [](int crash) { return crash == 1; });
    EXPECT_EQ(playToFinish(), 2);
    // Compared with 93.9 s for the race without a crash, three crashes cost 9.4 s, about 3.1 s
    // apiece. That puts the time between 101 and 121 s, which is two hearts.
    EXPECT_NEAR(m_game->getRaceTime(), 103.3f, 0.5f);
    EXPECT_EQ(m_game->getCrashCount(), 3);
    // One swipe and one tap brought the boat back, a tie, so neither event may be sent. The swipes
    // refused after the crashes would tip it to slide if they counted.
    EXPECT_EQ(countAnalytics("p009control,click") + countAnalytics("p009control,slide"), 0);
    EXPECT_EQ(countAnalytics("p009hit,hit_3"), 1);
}

TEST_F(P009Test, ScriptedRaceHittingEveryRockGivesOneHeart)
{
    useStageFolder(kScriptedStages);
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    playCrashingRace(10, 9, [](int) { return true; });
    EXPECT_EQ(playToFinish(), 1);
    // Ten crashes at about 3.1 s add some 31 s to 93.9 s, which takes the time past 121 s and down
    // to one heart.
    EXPECT_NEAR(m_game->getRaceTime(), 125.0f, 0.8f);
    EXPECT_EQ(countAnalytics("p009control,slide"), 1);
    EXPECT_EQ(countAnalytics("p009hit,hit_10"), 1);
}

// Sound keys whose play id changed since the last call, in key order.
class SoundWatch
{
public:
    explicit SoundWatch(std::vector<std::string> keys) : m_keys(std::move(keys))
    {
        // Reads the member and not the parameter, which has already been moved from. Taking the
        // ids here makes sounds played before the watch began count as old.
        for (const std::string& key : m_keys)
            m_ids.push_back(Common::sound.getFreeConParam(key)->audioId);
    }
    // Compares and then stores the new ids, so a play is reported by one call and not by the next.
    // Two plays of one key between calls show up as one change, which is why the coin test calls
    // it every frame.
    std::vector<std::string> changed()
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < m_keys.size(); ++i)
        {
            const int id = Common::sound.getFreeConParam(m_keys[i])->audioId;
            if (id != m_ids[i])
                out.push_back(m_keys[i]);
            m_ids[i] = id;
        }
        return out;
    }

private:
    std::vector<std::string> m_keys;
    // Runs parallel to m_keys: the id at an index belongs to the key at the same index.
    std::vector<int> m_ids;
};

// Gives the eleven coin sounds in rising pitch, from sfx_12 to sfx_22. From the eleventh sound of
// a row on, the last one repeats.
std::vector<std::string> coinKeys()
{
    std::vector<std::string> keys;
    for (int n = 12; n <= 22; ++n)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "P009:sfx_%02d", n);
        keys.push_back(key);
    }
    return keys;
}

TEST_F(P009Test, CoinRowsRiseInPitchRestartAfterAPauseAndCheerEvery25)
{
    // The third number is the length of a row, so the rows hold 12, 3 and 35 coins, 50 in all,
    // with a pause between rows that restarts the pitch.
    useStage("start01_1000,gold02_2000_12,gold02_400_3,gold02_400_35,finish01_3000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    SoundWatch coins(coinKeys());
    SoundWatch cheers({"Velli:happy", "Boy:happy", "Dragon:happy", "Alien:happy", "Primitive:happy",
                       "Vampire:happy", "Wolf:happy", "Zombie:happy"});
    std::vector<int> heard;
    int cheered = 0;
    int silentCoins = 0;
    // The frame limit ends the loop if coins are missed, and the assertion on 50 after it reports
    // that. The frame that brings the fiftieth coin is still handled to its end, so its cheer is
    // counted.
    for (int frame = 0; frame < 60 * 60 && m_game->getCoinCount() < 50; ++frame)
    {
        const int before = m_game->getCoinCount();
        m_engine.step();
        const std::vector<std::string> played = coins.changed();
        // At most one coin a frame is required because the watch could not tell two plays of one
        // key in the same frame apart.
        EXPECT_LE(m_game->getCoinCount() - before, 1);
        if (m_game->getCoinCount() > before)
        {
            EXPECT_LE(played.size(), 1u);
            if (played.empty())
                ++silentCoins;

            // The prefix "P009:sfx_" is nine characters long, so the number starts at offset 9:
            // "P009:sfx_12" gives 12.
            for (const std::string& key : played)
                heard.push_back(std::atoi(key.c_str() + 9));
        }
        // The watch covers the happy sounds of eight characters, so the test doesn't depend on who
        // cheers.
        cheered += static_cast<int>(cheers.changed().size());
    }
    ASSERT_EQ(m_game->getCoinCount(), 50);
    std::vector<int> expected;
    for (int n = 12; n <= 21; ++n)
        expected.push_back(n);
    // The first row ends with two plays of 22, and 12, 13 come from the second row. The rows give
    // 12, 2 and 34 sounds, 48 together, and with the two silent coins that makes 50.
    expected.insert(expected.end(), {22, 22, 12, 13});
    for (int n = 12; n <= 21; ++n)
        expected.push_back(n);
    expected.insert(expected.end(), 24, 22);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(silentCoins, 2);
    EXPECT_EQ(cheered, 2);
    EXPECT_EQ(m_game->getSceneLayout()->getSubLabel("gold2")->getString(), "50");
}

TEST_F(P009Test, ShieldBreaksARockMetWithACoinAndLeavesTheRestForTheNextFrame)
{
    // The coin and the rock meet the keel in the same frame, and so does the second coin behind the rock in
    // the list; the second rock comes when the shield is gone.
    useStage("start01_1000,shield02_1000,gold02_1000,rock02_20,gold02_-20,rock02_1000,finish01_3000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    // A copy of the list: the game takes obstacles out of its own list during the race, while the
    // indices here must keep meaning the original order.
    const std::vector<Obstacle*> course = m_game->getObstacles();
    ASSERT_EQ(course.size(), 7u);
    // Distances add up, so from the start gate the first coin lies at 2000, this rock at 2020 and
    // the second coin, with its -20, at 2000 again. The list keeps the order of the text, so the
    // rock comes before that coin.
    Obstacle* shieldedRock = course[3];
    Obstacle* secondRock = course[5];
    ASSERT_TRUE(stepUntil([&] { return boat->getShield() != BoatItemTypeNone; }, 30.0f));
    ASSERT_TRUE(stepUntil([&] { return m_game->getCoinCount() > 0; }, 10.0f));
    EXPECT_EQ(m_game->getCoinCount(), 1);
    EXPECT_EQ(boat->getShield(), BoatItemTypeNone);
    EXPECT_FALSE(shieldedRock->isActive());
    EXPECT_GT(boat->getSpeedX(), 0.0f);
    EXPECT_EQ(m_game->getCrashCount(), 0);
    // The shield and the first coin have left the list, while the broken rock stays in it,
    // inactive. What remains is gate, rock, coin, rock, gate, so index 2 is the second coin, which
    // has not been taken yet.
    ASSERT_EQ(m_game->getObstacles().size(), 5u);
    EXPECT_TRUE(m_game->getObstacles()[2]->isActive());
    m_engine.step();
    EXPECT_EQ(m_game->getCoinCount(), 2);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(shieldedRock->getMainSprite()->getOpacity(), 125);
    // The faded rock stays where it was.
    EXPECT_EQ(shieldedRock->getParent(), node("moveLayer"));

    // Without the shield the next rock stops the boat; it dodges to lane 3 once the shake is over.
    ASSERT_TRUE(stepUntil([&] { return m_game->getCrashCount() == 1; }, 10.0f));
    EXPECT_EQ(boat->getSpeedX(), 0.0f);
    EXPECT_EQ(boat->getAccelSpeedX(), 0.0f);
    // A rock that stops the boat remains active, unlike the one the shield broke.
    EXPECT_TRUE(secondRock->isActive());
    EXPECT_NE(audioId("P009:vo_03"), -1);
    // The length of the shake is read from the layout, so the expected moment of the dodge follows
    // the animation: later than 0.25 s after its end, but within the next 0.2 s.
    const float shake = m_game->getSceneLayout()->getAnimationDuration("crash");
    m_engine.stepSeconds(shake + 0.25f);
    EXPECT_FALSE(boat->isChangingLine());
    ASSERT_TRUE(stepUntil([&] { return boat->isChangingLine(); }, 0.2f));
    ASSERT_TRUE(stepUntil([&] { return !boat->isChangingLine(); }, 1.0f));
    EXPECT_EQ(boat->getCurrentLine(), 3);
}

TEST_F(P009Test, CrashDuringALaneChangeDodgesBackToTheLaneItWasLeaving)
{
    useStage("start01_1000,rock02_2500,finish01_3000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    Obstacle* rock = m_game->getObstacles()[1];
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted() && canTouch(); }, 30.0f));
    swipe(true);
    ASSERT_TRUE(stepUntil([&] { return !boat->isChangingLine(); }, 1.0f));
    ASSERT_EQ(boat->getCurrentLine(), 1);
    // Alongside the rock's near edge, the keel runs into it on the way down.
    ASSERT_TRUE(stepUntil([&] { return rock->getPositionX() - 50.0f - boat->getPositionX() < 80.0f; }, 20.0f));
    EXPECT_EQ(m_game->getCrashCount(), 0);
    swipe(false);
    ASSERT_TRUE(stepUntil([this] { return m_game->getCrashCount() == 1; }, 0.5f));
    // The crash breaks off the running change but leaves lane 2 as current and lane 1 as previous.
    // The dodge uses the previous lane, so it goes back up and not on to lane 3 as in the races
    // above.
    EXPECT_FALSE(boat->isChangingLine());
    EXPECT_EQ(boat->getCurrentLine(), 2);
    EXPECT_EQ(boat->getPreviousLine(), 1);
    m_engine.stepSeconds(0.4f);
    // Any tilt from the broken-off change must be gone before the dodge begins.
    EXPECT_NEAR(boat->getRotation(), 0.0f, 1e-3);
    ASSERT_TRUE(stepUntil([&] { return boat->isChangingLine(); }, 2.0f));
    ASSERT_TRUE(stepUntil([&] { return !boat->isChangingLine(); }, 1.0f));
    EXPECT_EQ(boat->getCurrentLine(), 1);
    EXPECT_FLOAT_EQ(boat->getPositionY(), 400.0f);
}

// Counts the nodes with this name in a whole tree, the root included. Counting tells a single
// countdown from a doubled one, which a search for the first match could not.
int countNamed(engine::Node* root, const std::string& name)
{
    int count = root->getName() == name;
    for (engine::Node* child : root->getChildren())
        count += countNamed(child, name);
    return count;
}

TEST_F(P009Test, GatesStartTheCountdownOnceAndEndTheRace)
{
    useStage("start01_1000,finish01_2000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(stepUntil([&] { return countNamed(scene, "countDown") > 0; }, 10.0f));
    EXPECT_EQ(boat->getSpeedX(), 0.0f);
    EXPECT_EQ(boat->getAccelSpeedX(), 0.0f);
    EXPECT_FALSE(m_game->isStarted());
    m_engine.stepSeconds(1.0f);
    // The boat has stood at the gate for a second of frames by now, and the gate must not have
    // started a second countdown.
    EXPECT_EQ(countNamed(scene, "countDown"), 1);
    EXPECT_EQ(boat->getSpeedX(), 0.0f);
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted(); }, 5.0f));
    EXPECT_EQ(boat->getAccelSpeedX(), 200.0f);
    m_engine.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(node("time")->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(node("barA")->getPositionY(), 55.0f);
    EXPECT_EQ(countNamed(scene, "countDown"), 0);

    ASSERT_TRUE(stepUntil([this] { return m_game->isFinished(); }, 10.0f));
    // The capture draws at once, so it needs a GL context; made only now, since every frame draws with one.
    std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363, 768));
    // The checks up to the finish have run by now, so a machine without a GL context skips just
    // the capture part.
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    // The button is blocked in the very frame of the finish but is still visible, and disappears
    // about half a second later together with the stop of the scrolling.
    EXPECT_FALSE(m_game->getBackButton()->isEnabled());
    EXPECT_FALSE(m_game->isScreenshotTaken());
    const float raceTime = m_game->getRaceTime();
    // A tap once the race is over does nothing.
    tapLane(1);
    EXPECT_EQ(m_game->getTapCount(), 0);
    // The times add up from the finish: no stop yet after 0.45 s, stopped at 0.55 s, no picture at
    // 0.85 s, taken by 1.05 s. The two frames of the tap come on top, so there is little room for
    // more steps in between.
    m_engine.stepSeconds(0.45f);
    EXPECT_FALSE(m_game->isScrollStopped());
    EXPECT_FALSE(m_game->getBackButton()->isVisible());
    m_engine.stepSeconds(0.1f);
    EXPECT_TRUE(m_game->isScrollStopped());
    const float stoppedAt = node("moveLayer")->getPositionX();
    m_engine.stepSeconds(0.3f);
    EXPECT_FALSE(m_game->isScreenshotTaken());
    m_engine.stepSeconds(0.2f);
    EXPECT_TRUE(m_game->isScreenshotTaken());
    EXPECT_EQ(node("moveLayer")->getPositionX(), stoppedAt);
    EXPECT_EQ(m_game->getRaceTime(), raceTime);
}

TEST_F(P009Test, TutorialHintsOnlyForObstaclesInTheBoatsLane)
{
    // Rocks before the start gate are tutorial rocks. The first lies in lane 3 beside the boat,
    // and a distance of 0 puts the third at the same place as the second.
    useStage("rock03_1600,rock02_1000,rock02_0,start01_1500,finish01_1000");
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    Obstacle* aside = m_game->getObstacles()[0];
    // A tutorial rock turns inactive when the boat reaches it, whether or not it gives a hint, so
    // this marks the moment at which a wrong hint would appear.
    ASSERT_TRUE(stepUntil([&] { return !aside->isActive(); }, 10.0f));
    EXPECT_FALSE(isHintShown());
    EXPECT_EQ(m_game->getHintLine(), -1);
    EXPECT_EQ(audioId("P009:vo_02"), -1);
    m_engine.step();
    EXPECT_GT(boat->getSpeedX(), 0.0f);

    // Two rocks in the lane in one frame: one hint, one running hint animation.
    ASSERT_TRUE(stepUntil([this] { return isHintShown(); }, 10.0f));
    EXPECT_FALSE(m_game->getObstacles()[1]->isActive());
    EXPECT_FALSE(m_game->getObstacles()[2]->isActive());
    EXPECT_EQ(m_game->getHintLine(), 3);
    VKLayerJson* layout = m_game->getSceneLayout();
    ASSERT_NE(layout->getActionByTag(P009::kHintActionTag), nullptr);
    layout->stopActionByTag(P009::kHintActionTag);
    EXPECT_EQ(layout->getActionByTag(P009::kHintActionTag), nullptr);
}

TEST_F(P009Test, MagnetPullsNearbyCoinsWhichKeepFlyingAfterIt)
{
    // The coins lie in lane 1 while the boat stays in lane 2, so the magnet is what brings them
    // in. The lane checks below confirm that the boat didn't fetch them itself.
    useStage("start01_1000,magnet02_1000,gold01_300,magnet02_1500,gold01_300_3,fish02_500,finish01_5000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    ASSERT_TRUE(stepUntil([&] { return boat->getMagnet() != BoatItemTypeNone; }, 30.0f));
    // The magnet left the list when it was taken and the start gate still holds index 0, so the
    // first coin has moved up to index 1.
    Obstacle* coin = m_game->getObstacles()[1];
    ASSERT_EQ(coin->getType(), Obstacle::kTypeCoin);
    ASSERT_TRUE(stepUntil([&] { return coin->isAttracted(); }, 5.0f));
    EXPECT_LE((coin->convertToWorldSpace(Vec2()) - boat->getPositionWorld()).length(), 520.0f);
    // Ends the magnet while the coin is on its way; the coin must still arrive without it.
    boat->stopItem(BoatItemTypeMagnet);
    ASSERT_TRUE(stepUntil([this] { return m_game->getCoinCount() == 1; }, 5.0f));
    EXPECT_EQ(boat->getCurrentLine(), 2);

    ASSERT_TRUE(stepUntil([&] { return boat->getMagnet() != BoatItemTypeNone; }, 10.0f));
    // One coin from the first magnet and the row of three from the second make 4.
    ASSERT_TRUE(stepUntil([this] { return m_game->getCoinCount() == 4; }, 5.0f));
    EXPECT_EQ(boat->getCurrentLine(), 2);

    // Scenery far behind leaves the course.
    const size_t withFish = m_game->getObstacles().size();
    Obstacle* fish = m_game->getObstacles()[1];
    ASSERT_EQ(fish->getObstacleName(), "fish02");
    // Saved now, because the fish is not to be touched once it has left the course.
    const float fishX = fish->getPositionX();
    ASSERT_TRUE(stepUntil([&] { return m_game->getObstacles().size() < withFish; }, 10.0f));
    // An obstacle is dropped when the boat is 1000 units past it.
    EXPECT_NEAR(boat->getPositionX(), fishX + 1000.0f, 12.0f);
}

TEST_F(P009Test, TouchesPickLanesOneAtATime)
{
    useStage("start01_1000,finish01_30000");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted() && canTouch(); }, 30.0f));
    swipe(true);
    EXPECT_EQ(boat->getCurrentLine(), 1);
    EXPECT_EQ(m_game->getSwipeCount(), 1);
    EXPECT_EQ(m_game->getTapCount(), 0);
    ASSERT_TRUE(boat->isChangingLine());
    // Refused while the change runs.
    tapLane(3);
    EXPECT_EQ(m_game->getTapCount(), 0);
    // Here the first change has to end before the next tap can count.
    ASSERT_TRUE(stepUntil([&] { return canTouch(); }, 1.0f));
    tapLane(3);
    // From lane 1 a tap on lane 3 first leads to lane 2, and the boat goes on to lane 3 by itself.
    // It is a single tap, and no touch is accepted between the two changes.
    EXPECT_EQ(boat->getCurrentLine(), 2);
    EXPECT_EQ(m_game->getTapCount(), 1);
    ASSERT_TRUE(stepUntil([&] { return canTouch(); }, 1.0f));
    EXPECT_EQ(boat->getCurrentLine(), 3);
    // The own lane counts as a tap and changes nothing; a swipe past the edge asks for nothing.
    tapLane(3);
    EXPECT_EQ(m_game->getTapCount(), 2);
    EXPECT_FALSE(boat->isChangingLine());
    swipe(false);
    EXPECT_EQ(m_game->getSwipeCount(), 1);
    EXPECT_EQ(boat->getCurrentLine(), 3);
    // A speed-up shows the speed effect for as long as it lasts.
    boat->hitItem(BoatItemTypeSpeedUp);
    EXPECT_TRUE(node("speedeffect")->isVisible());
    boat->stopItem(BoatItemTypeSpeedUp);
    EXPECT_FALSE(node("speedeffect")->isVisible());
}

TEST_F(P009Test, NothingRestartsTheBoatAfterTheFinish)
{
    // A rock in the braking run: its delayed dodge comes after the finish sequence began.
    useStage("start01_1000,finish01_2000,rock02_150");
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    ASSERT_NE(open(), nullptr);
    Boat* boat = m_game->getBoat();
    ASSERT_TRUE(stepUntil([this] { return m_game->isStarted() && canTouch(); }, 30.0f));
    // A finger put down before the finish and moved after it.
    ASSERT_TRUE(stepUntil([&] { return m_game->getFinishPosition() - boat->getPositionX() < 300.0f; }, 10.0f));
    m_engine.touchBegan(1, Vec2(681, 335));
    ASSERT_TRUE(stepUntil([this] { return m_game->isFinished(); }, 2.0f));
    m_engine.touchMoved(1, Vec2(681, 365));
    m_engine.touchEnded(1, Vec2(681, 365));
    EXPECT_EQ(m_game->getSwipeCount(), 0);
    ASSERT_TRUE(stepUntil([this] { return m_game->getCrashCount() == 1; }, 0.5f));
    // A crash after the finish is counted but doesn't change the race time that the hearts come
    // from.
    ASSERT_EQ(playToFinish(), 3);
    // In the races above a dodge begins less than 1.5 s after the crash, so after 3 s a leftover
    // one would have shown.
    m_engine.stepSeconds(3.0f);
    EXPECT_FALSE(boat->isChangingLine());
    EXPECT_EQ(boat->getCurrentLine(), 2);
    EXPECT_FALSE(Common::sound.isPlaying("P009:sfx_01"));
}

TEST_F(P009Test, UnraceableStagesFallBackToTheFirstThatCanBeRaced)
{
    const std::string folder = m_engine.scratchFolder() + "mixed/";
    std::filesystem::create_directories(folder + "game/p009_boating");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its folder is added. Stage 1 has no start, stage 2 no finish, stage 3 has the gates in the
    // wrong order, stage 4 is no string and stage 5 is absent.
    std::ofstream(folder + "game/p009_boating/p009config.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>stage01</key><string>rock02_100,finish01_1000</string>\n"
           "<key>stage02</key><string>start01_1000,rock02_1000</string>\n"
           "<key>stage03</key><string>finish01_1000,start01_1000</string>\n"
           "<key>stage04</key><integer>4</integer>\n"
           "<key>stage06</key><string>start01_1000,nothing01_100,rock02_500,finish01_2000</string>\n"
           "<key>stage07</key><string>start01_1000,finish01_9000</string>\n"
           "</dict>\n</plist>\n";
    useStageFolder(folder);
    GameManager::getInstance()->setIsfirstPlayBoat(false);
    // With this seed the draw falls on a broken stage, and the search goes on to stage 6.
    ASSERT_NE(open(), nullptr);
    // Stage 6 names four obstacles, but the one without a sprite is left out, which leaves start,
    // rock and finish.
    ASSERT_EQ(m_game->getObstacles().size(), 3u);
    EXPECT_EQ(m_game->getObstacles()[1]->getObstacleName(), "rock02");
    // The left-out obstacle still takes up its distance: 100 + 500 + 2000 = 2600. Stage 7 would
    // give 9000, so the length also shows which stage was taken.
    EXPECT_EQ(m_game->getRaceLength(), 2600.0f);
    EXPECT_TRUE(m_engine.hasLogLine("Obstacle: no sprite \"nothing01\" in the layout"));
    // One rejection for each of the stages 1 to 5.
    EXPECT_GE(m_engine.countLogLines("rejected"), 5);
    EXPECT_TRUE(m_engine.hasLogLine("P009Stage: no text under \"stage05\""));
}

TEST_F(P009Test, WithoutARaceableStageTheRiverStaysEmpty)
{
    // Rocks without gates under all seven keys, so the search for another stage finds none either.
    useStage("rock02_100,rock03_100");
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(m_game->getObstacles().empty());
    EXPECT_TRUE(m_engine.hasLogLine("P009::initObstacle: no stage can be raced"));
    // The boat comes in and rows on; only the back button leaves.
    m_engine.stepSeconds(5.0f);
    EXPECT_TRUE(m_game->isReached());
    EXPECT_FALSE(m_game->isStarted());
    EXPECT_TRUE(m_game->getBackButton()->isVisible());
}

// Runs the fixture in a window of 1536 by 768, with the same touch points and the same expected
// times.
class P009WideTest : public P009Test
{
protected:
    P009WideTest() : P009Test(engine::Size(1536, 768)) {}
};

TEST_F(P009WideTest, ScriptedFirstRaceOnAWideScreenGivesThreeHearts)
{
    useStageFolder(kScriptedStages);
    ASSERT_NE(open(), nullptr);
    // The design area no longer starts at the left window edge, so this run would show a mix-up of
    // window and design coordinates.
    EXPECT_GT(m_game->getDesignOrigin().x, 0.0f);
    playFirstRace();
}

} // namespace
