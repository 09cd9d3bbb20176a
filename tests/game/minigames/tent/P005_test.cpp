/*
 * Plays the tent game by touch on the virtual clock and checks its rules step by step. The scene
 * goes from choosing a tent (1) to unrolling it (2), driving four pegs (3), attaching the hose
 * (4), pumping three times (5), picking a flag (6) and the ending (7). The fixture's helpers are
 * stacked, so toFlags runs toPump, which runs toPegs and then intro, and each gives null when a
 * stage before it fails. Input is shut off during most animations, so tests wait for the layout or
 * a node to be enabled before they touch again. Some tests put broken files in front of the real
 * assets to see the scene carry on without them.
 */
#include "game/minigames/tent/P005.h"

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/minigames/tent/P005RopeElementMg.h"
#include "framework/nodes/VKLayer.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/minigames/tent/ZRP005ObjectCfg.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/LayerColor.h"
#include "platform/nodes/ParticleSystem.h"
#include "tests/game/minigames/tent/TentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using tenttest::TentSceneTest;

// One whole playthrough: window, tent, when to leave, and the hearts that time should earn.
struct PlayCase
{
    const char* label;
    float frameWidth;
    int tent;
    // Seconds after the intro at which next is tapped; 0 taps at once.
    float nextAt;
    int hearts;
};

class P005PlayTest : public TentSceneTest, public ::testing::WithParamInterface<PlayCase>
{
protected:
    // The window must be fixed before the scene is built, so it is taken from the parameter here.
    P005PlayTest() : TentSceneTest(engine::Size(GetParam().frameWidth, 768.0f)) {}
};

TEST_P(P005PlayTest, PlaysByTouchToTheFinish)
{
    const PlayCase& c = GetParam();
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    m_engine.stepSeconds(1.1f);
    EXPECT_EQ(scene->getGameData().getGameStep(), 1);
    // The scene's own start time is the zero for the hearts, so the wait for the next button is
    // measured from it as well.
    const long long introMs = scene->getStartTime();

    playToFlags(c.tent);
    EXPECT_EQ(scene->getGameData().getSelectNailNum(), 4);
    ASSERT_NE(scene->getHose(), nullptr);
    EXPECT_EQ(scene->getHose()->getState(), P005RopeElementMg::StateFixed);
    ASSERT_TRUE(tapFlag(2));
    ASSERT_TRUE(waitForNextButton());
    if (c.nextAt > 0.0f)
    {
        // At 96 s the time is past 90000 ms and gives 2 hearts; at 126 s it is past 120000 ms and
        // gives 1.
        ASSERT_TRUE(waitUntil([&] { return VKUtils::millisecond() - introMs >= c.nextAt * 1000.0f; }, 200.0f));
    }
    tapNext();
    m_engine.step();
    EXPECT_EQ(scene->getGameData().getGameStep(), 7);
    // Counts how often the ending was started; one tap must start it once.
    EXPECT_EQ(scene->getGameWillOverCount(), 1);
    // Velli arrives, the tent and flag are stored, and the finish follows 2 s later.
    ASSERT_TRUE(waitUntil([&] { return GameManager::getInstance()->getTentType() == c.tent
                                    && GameManager::getInstance()->getTentFlagType() == 2; }, 4.0f));
    // The tent and flag are stored before the finish, so at this moment the game must not have
    // ended yet.
    EXPECT_FALSE(scene->hasFinishedGame());
    ASSERT_TRUE(waitUntil([&] { return scene->hasFinishedGame(); }, 3.0f));
    P021* popup = tenttest::findPopup(scene);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), c.hearts);
    ASSERT_NE(scene->getBackButton(), nullptr);
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
}

// The label becomes part of the test's name, which is why it is made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Frames, P005PlayTest, ::testing::Values(
    PlayCase{"design_3hearts", 1363.0f, 1, 0.0f, 3},
    PlayCase{"wide_3hearts", 1536.0f, 1, 0.0f, 3},
    PlayCase{"design_tent3_2hearts", 1363.0f, 3, 96.0f, 2},
    PlayCase{"wide_1heart", 1536.0f, 1, 126.0f, 1}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.label); });

} // namespace

namespace
{

using tenttest::centreOf;
using tenttest::worldOf;

class P005Test : public TentSceneTest
{
protected:
    // Runs 1.1 s past the start, which brings the scene to step 1, ready for a tent to be chosen.
    P005* intro()
    {
        P005* scene = show();
        if (scene)
            m_engine.stepSeconds(1.1f);
        return scene;
    }
    // The scene in the pegs step with the tent unrolled.
    P005* toPegs(int tent)
    {
        P005* scene = intro();
        if (!scene || !chooseTent(tent) || !unroll(false))
            return nullptr;
        engine::Node* peg = node("nail")->getChildByName("nail1");
        // The pegs cannot be dragged the moment the step begins, so the helper waits for the first
        // one to become movable.
        return waitUntil([peg] { return VKBase::convertToVKBase(peg)->isMoveAble(); }, 3.0f) ? scene : nullptr;
    }
    // The scene in the pump step, the vampire at the pump.
    P005* toPump(int tent)
    {
        P005* scene = toPegs(tent);
        // A null scene skips the loop and is caught by the test after it, so a failure in toPegs
        // comes out as null here too.
        for (int k = 1; scene && k <= 4; ++k)
        {
            if (!placeAndDrivePeg(k))
                return nullptr;
        }
        if (!scene || !waitUntil([scene] { return scene->getGameData().getGameStep() == 4; }, 2.0f) || !attachHose())
            return nullptr;
        engine::Node* pump = node("inflator");
        // The pump answers taps once its click handler is set, which happens after the vampire has
        // walked up to it.
        return waitUntil([pump] { return VKBase::convertToVKBase(pump)->hasOnClick(); }, 6.0f) ? scene : nullptr;
    }
    P005* toFlags(int tent)
    {
        P005* scene = toPump(tent);
        if (!scene || !pumpThreeTimes(false) || !waitForFlags())
            return nullptr;
        return scene;
    }
    // Presses on a peg and drops it on its mark; the hammer then flies in.
    void dropPeg(int k)
    {
        engine::Node* peg = node("nail")->getChildByName(ZRTools::stringAddInt("nail", k));
        // Marks are kept per tent, so the lookup needs the chosen tent as well as the peg's
        // number.
        engine::Node* mark = tentChild("tent_nail_position", m_scene->getGameData().getTentType(),
            ZRTools::stringAddInt("nail", k).c_str());
        m_engine.touchBegan(1, centreOf(peg));
        m_engine.step();
        // The finger lands beside the mark, 14 right and 78 down, because the peg is not held by
        // the point that has to meet the mark.
        m_engine.touchMoved(1, worldOf(mark) + engine::Vec2(14.0f, -78.0f));
        m_engine.step();
        m_engine.touchEnded(1, worldOf(mark) + engine::Vec2(14.0f, -78.0f));
    }
    engine::Vec2 strikePoint() const
    {
        // The point is given in the layout's own coordinates and converted, so it hits the same
        // spot in a wide window.
        return m_scene->getSceneLayout()->convertToWorldSpace(engine::Vec2(681.5f, 700.0f));
    }
    int particlesUnder(engine::Node* parent) const
    {
        int count = 0;
        // The comparison adds 1 for a particle system and 0 for other children.
        for (engine::Node* child : parent->getChildren())
            count += dynamic_cast<engine::ParticleSystem*>(child) != nullptr;
        return count;
    }
    int events(const std::string& fragment) const
    {
        int count = 0;
        // Looks for a piece of the recorded text, so "p005back" counts the report for any step and
        // "p005back,step3" for one.
        for (const auto& action : m_side.actions())
            count += action.text.find(fragment) != std::string::npos;
        return count;
    }
};

TEST(P005Rules, HeartsFollowTheTimeTaken)
{
    // The two limits differ: 90000 ms already loses a heart, while 120000 ms still keeps the
    // second and 120001 does not.
    const struct
    {
        long long ms;
        int hearts;
    } cases[] = {{0, 3}, {89999, 3}, {90000, 2}, {120000, 2}, {120001, 1}, {600000, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(P005::starsForMilliseconds(c.ms), c.hearts);
    }
}

TEST_F(P005Test, BackReportsTheStepItLeftFrom)
{
    // Indexed by the game step. Steps 0 and 1 share a report, as do 4 and 5, step 6 is reported as
    // step5, and step 7 reports nothing.
    const char* const expected[] = {"step1", "step1", "step2", "step3", "step4", "step4", "step5", nullptr};
    for (int step = 0; step <= 7; ++step)
    {
        SCOPED_TRACE(step);
        P005* scene = show();
        ASSERT_NE(scene, nullptr);
        scene->getGameData().setGameStep(step);
        const int before = events("p005back");
        scene->onBackClick();
        if (expected[step])
        {
            EXPECT_EQ(events(std::string("p005back,") + expected[step]), 1);
        }
        else
        {
            EXPECT_EQ(events("p005back"), before);
        }
        m_engine.stepSeconds(0.6f);
        // The record is emptied after each round; without this, step 1 would find the step1 report
        // of step 0 as well and count 2.
        m_side.clearActions();
    }
}

TEST_F(P005Test, RegisteredAndPreloadsItsLayoutAndSkeletons)
{
    const PLoader* loader = PLoader::getLoader(GameNumberTent);
    ASSERT_NE(loader, nullptr);
    P005::asyncLoadSceneResource();
    VKSkeletonDataCache* cache = VKSkeletonDataCache::getInstance();
    // The loading goes on in the background, so time has to run before the cache is asked for the
    // other files.
    waitUntil([cache] { return cache->getSkeletonData("game/skeleton/p005/flag/flag06.json") != nullptr; }, 3.0f);
    for (const char* file : {"game/skeleton/p005/tent/tent01.json", "game/skeleton/p005/tent/tent05.json",
             "game/skeleton/p005/flag/flag01.json", "game/skeleton/p005/flag/flag06.json"})
    {
        SCOPED_TRACE(file);
        EXPECT_NE(cache->getSkeletonData(file), nullptr);
    }
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberTent);
}

TEST_F(P005Test, MissingLayoutOrHammerLeavesAQuietScene)
{
    // The shadow folder mirrors the asset paths and is searched first, so the broken copies are
    // found in place of the real files.
    const std::string folder = m_engine.scratchFolder() + "shadow/";
    for (const char* file : {"game/json/p005_tent.json", "game/p005_tent/hammer.png"})
    {
        const std::string path = folder + file;
        // Cuts the file name off at the last slash, leaving the folder that has to exist before
        // the stream can write.
        engine::FileUtils::getInstance().createDirectory(path.substr(0, path.rfind('/')));
        std::ofstream(path) << "{ broken";
    }
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    P005* scene = intro();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getSceneLayout(), nullptr);
    EXPECT_EQ(scene->getHammer(), nullptr);
    EXPECT_EQ(scene->getGameData().getGameStep(), 1);
    // Five taps spread over the width, at 100, 300, 500, 700 and 900, none of which may start
    // anything in a scene without a layout.
    for (int i = 0; i < 5; ++i)
    {
        m_engine.tap(engine::Vec2(200.0f * i + 100.0f, 300.0f));
        m_engine.stepSeconds(0.5f);
    }
    // No touch can move this scene on, so the steps are entered directly. There is nothing to
    // compare: getting through them all is the test.
    for (int step = 2; step <= 7; ++step)
    {
        scene->gameStep(step);
        m_engine.stepSeconds(1.0f);
    }
}

TEST_F(P005Test, MissingHammerPictureStillPlacesAPeg)
{
    const std::string folder = m_engine.scratchFolder() + "shadow/";
    engine::FileUtils::getInstance().createDirectory(folder + "game/p005_tent");
    std::ofstream(folder + "game/p005_tent/hammer.png") << "not a picture";
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getHammer(), nullptr);
    dropPeg(1);
    // The peg is counted although no hammer can fly in, and the tap that follows must also be
    // harmless.
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(scene->getGameData().getSelectNailNum(), 1);
    m_engine.tap(strikePoint());
    m_engine.stepSeconds(1.0f);
}

TEST_F(P005Test, BackDuringPegsHoseOrPumpLeavesCleanly)
{
    for (int step = 3; step <= 5; ++step)
    {
        SCOPED_TRACE(step);
        // Step 3 stops at the pegs and step 5 plays on to the pump; step 4 is reached from the
        // pegs by a direct jump in the block below.
        P005* scene = step == 3 ? toPegs(1) : step == 4 ? nullptr : toPump(1);
        if (step == 4)
        {
            scene = toPegs(1);
            ASSERT_NE(scene, nullptr);
            scene->gameStep(4);
            m_engine.stepSeconds(1.2f);
        }
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getGameData().getGameStep(), step);
        // The weak pointer turns null when the scene is destroyed, so the wait below proves that
        // nothing left running still holds it.
        engine::WeakPtr<P005> watched(scene);
        scene->onBackClick();
        // The switch itself belongs to the scene base; here the next scene simply replaces this one.
        m_engine.runScene(engine::Scene::create());
        ASSERT_TRUE(waitUntil([&watched] { return watched.get() == nullptr; }, 2.0f));
        EXPECT_FALSE(Common::sound.isPlaying("Common:walk"));
        // Sent after the scene has gone: a listener left behind would be called on a destroyed
        // object.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("User_Msg_GameSet_PumpUpTent");
        m_engine.stepSeconds(0.5f);
        // The fixture's pointer would otherwise refer to the destroyed scene when the next round
        // starts.
        m_scene = nullptr;
    }
}

TEST_F(P005Test, OnlyTheFirstTentTappedIsChosen)
{
    ASSERT_NE(intro(), nullptr);
    engine::Node* first = node("tenticon1");
    engine::Node* third = node("tenticon3");
    ASSERT_TRUE(waitUntil([first] { return VKBase::convertToVKBase(first)->hasOnClick(); }));
    m_engine.step();
    m_engine.tap(centreOf(first));
    // The second tap comes at once, before the chosen tent's animation has got anywhere, so the
    // first tap itself must close the board.
    m_engine.tap(centreOf(third));
    EXPECT_EQ(m_scene->getGameData().getTentType(), 1);
    for (int n = 1; n <= 5; ++n)
    {
        EXPECT_FALSE(isEnabled(node(ZRTools::stringAddInt("tenticon", n))));
        EXPECT_FALSE(isEnabled(node(ZRTools::stringAddInt("name", n))));
    }
    // The mark pops in over 0.2 s and waits 1 s, then the board leaves in 0.5 s.
    m_engine.stepSeconds(1.6f);
    EXPECT_EQ(m_scene->getGameData().getGameStep(), 1);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(m_scene->getGameData().getGameStep(), 2);
}

TEST_F(P005Test, RollUnrollsOnceByTapOrUpwardSwipe)
{
    enum Gesture
    {
        Tap,
        Swipe,
        ShortSwipeThenRelease,
        Sideways,
    };
    const struct
    {
        const char* label;
        Gesture gesture;
        bool unrolls;
    } cases[] = {
        {"tap", Tap, true},
        {"swipe up", Swipe, true},
        {"short swipe that still ends as a tap", ShortSwipeThenRelease, true},
        {"sideways drag", Sideways, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(intro(), nullptr);
        ASSERT_TRUE(chooseTent(1));
        engine::Node* roll = node("tent_roll");
        // The handler may be set while the roll is still disabled, so both are waited for before
        // the finger goes down.
        ASSERT_TRUE(waitUntil([roll] { return VKBase::convertToVKBase(roll)->hasOnClick() && isEnabled(roll); }));
        m_engine.step();
        VKSkeletonAnimation* tent = m_scene->getTentSkeleton();
        ASSERT_NE(tent, nullptr);
        engine::Node* root = m_scene->getSceneLayout();
        // Kept to show that dragging on the roll does not drag the layout with it.
        const engine::Vec2 rootAt = root->getPosition();
        const engine::Vec2 at = centreOf(roll);
        m_engine.touchBegan(1, at);
        // Both drags are long ones, 40 points up or 48 points sideways, so the direction alone
        // decides whether the tent unrolls.
        if (c.gesture == Swipe || c.gesture == Sideways)
        {
            for (int i = 1; i <= 4; ++i)
            {
                m_engine.step();
                m_engine.touchMoved(1, at + (c.gesture == Swipe ? engine::Vec2(0.0f, 10.0f * i)
                                                                 : engine::Vec2(12.0f * i, 0.0f)));
            }
        }
        else if (c.gesture == ShortSwipeThenRelease)
        {
            m_engine.step();
            // Twelve points up, after which the finger returns to its start, so the touch may
            // still end as a tap.
            m_engine.touchMoved(1, at + engine::Vec2(0.0f, 12.0f));
        }
        m_engine.step();
        m_engine.touchEnded(1, at);
        EXPECT_EQ(root->getPosition(), rootAt);
        m_engine.stepSeconds(2.0f);
        EXPECT_EQ(root->getPosition(), rootAt);
        // Two seconds are enough to unroll and reach step 3; the sideways drag leaves the scene
        // waiting in step 2.
        EXPECT_EQ(m_scene->getGameData().getGameStep(), c.unrolls ? 3 : 2);
        // The unrolling leaves one particle effect beside the tent; a second would mean that it
        // had been unrolled twice.
        EXPECT_EQ(particlesUnder(tent->getParent()), c.unrolls ? 1 : 0);
        EXPECT_EQ(roll->getTag() == P005::kRolledTag, c.unrolls);
        if (c.unrolls)
        {
            // Standing in the first pose of its rise, with no track left.
            EXPECT_EQ(tent->getPlayingAnimationName(0), "");
            EXPECT_TRUE(tent->isVisible());
        }
    }
}

TEST_F(P005Test, BothBubblesShowTheSamePicture)
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(seed);
        // The seed is set before the scene is built, so that the random choice of picture depends
        // on it. Several seeds keep one lucky draw from passing the test.
        engine::Random::setDeviceSeed(seed);
        ASSERT_NE(intro(), nullptr);
        ASSERT_TRUE(chooseTent(4));
        ASSERT_TRUE(waitUntil([this] { return m_scene->getGameData().getGameStep() == 2; }));
        auto* first = dynamic_cast<VKSprite*>(node("bubble1"));
        auto* second = dynamic_cast<VKSprite*>(node("bubble2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->getSpriteFileName(), second->getSpriteFileName());
        // Searching backwards from position 0 can match at the very start only, so this tests for
        // a prefix.
        EXPECT_EQ(first->getSpriteFileName().rfind("game/p005_tent/bubble", 0), 0u);
        // The roll must belong to the tent that was chosen, number 4 here.
        EXPECT_EQ(dynamic_cast<VKSprite*>(node("tent_roll"))->getSpriteFileName(),
            "game/p005_tent/tent/tent_roll4.png");
    }
}

TEST_F(P005Test, HintsPointOnlyAtFreeMarks)
{
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(placeAndDrivePeg(1));
    // Marks 1 and 3 are taken, not 1 and 2, so the free ones are not simply the last two.
    ASSERT_TRUE(placeAndDrivePeg(3));
    const std::vector<int> used = scene->getUsedMarks();
    EXPECT_EQ(used, (std::vector<int>{1, 3}));
    // The mark is drawn at random, hence the repeats: a choice among all four would pass 20 times
    // in a row about once in a million.
    for (int i = 0; i < 20; ++i)
    {
        scene->playHintRandPosAmn();
        EXPECT_TRUE(scene->getHintedMark() == 2 || scene->getHintedMark() == 4) << scene->getHintedMark();
    }
    // Showing a hint must not use a mark up; only a placed peg does.
    EXPECT_EQ(scene->getUsedMarks(), used);
    ASSERT_TRUE(placeAndDrivePeg(2));
    ASSERT_TRUE(placeAndDrivePeg(4));
    scene->playHintRandPosAmn();
    // 0 stands for no mark, which is the answer when all four are taken.
    EXPECT_EQ(scene->getHintedMark(), 0);
}

TEST_F(P005Test, EachStrikeCountsAtMostOneHit)
{
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    dropPeg(1);
    engine::Node* root = scene->getSceneLayout();
    // The layout is enabled again when the hammer has arrived and a strike is possible.
    ASSERT_TRUE(waitUntil([root] { return isEnabled(root); }, 3.0f));
    const engine::Vec2 start = scene->getHammer()->getSavedPosition();
    // At once the head swings short of the peg: a miss.
    m_engine.tap(strikePoint());
    EXPECT_FALSE(isEnabled(root));
    bool hasMissed = false;
    // Runs until the strike is over and input is back, with 60 frames as a limit so that a stuck
    // strike cannot hang the test.
    for (int frame = 0; frame < 60 && !isEnabled(root); ++frame)
    {
        m_engine.step();
        // Remembered across frames, as the sound may have ended by the time the strike has.
        hasMissed = hasMissed || Common::sound.isPlaying("P005:sfx_11");
    }
    EXPECT_TRUE(hasMissed);
    EXPECT_EQ(hammerHits(), 0);
    // The sway carries the head over the peg: one hit, however long the head stays on it.
    m_engine.step(25);
    m_engine.tap(strikePoint());
    // A second tap during the strike does nothing.
    m_engine.step(3);
    m_engine.tap(strikePoint());
    bool hasMissedAgain = false;
    for (int frame = 0; frame < 60 && !isEnabled(root); ++frame)
    {
        m_engine.step();
        hasMissedAgain = hasMissedAgain || Common::sound.isPlaying("P005:sfx_11");
    }
    EXPECT_EQ(hammerHits(), 1);
    // The ignored second tap must not be taken as a new strike that misses.
    EXPECT_FALSE(hasMissedAgain);
    m_engine.step();
    m_engine.tap(strikePoint());
    ASSERT_TRUE(waitUntil([scene] { return !scene->getGameData().getSwitchOffTouchNail(); }, 2.0f));
    // The second hit finishes the peg, so the count is already back at 0 for the next one.
    EXPECT_EQ(hammerHits(), 0);
    m_engine.stepSeconds(0.3f);
    // The hammer returns to its saved place, and input on the layout stays off until another peg
    // has been dropped.
    EXPECT_NEAR(scene->getHammer()->getPositionX(), start.x, 0.01f);
    EXPECT_FALSE(isEnabled(root));
}

TEST_F(P005Test, RestingHammerOverThePegCountsNoHit)
{
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    dropPeg(1);
    engine::Node* root = scene->getSceneLayout();
    ASSERT_TRUE(waitUntil([root] { return isEnabled(root); }, 3.0f));
    // The swing copy rests with its head box right over the peg.
    VKSprite* copy = scene->getHammerCopy();
    engine::Node* head = copy->getChildByName("touchHammerLayer");
    VKSprite* peg = scene->getCurrentNail();
    ASSERT_NE(peg, nullptr);
    // The head is a child of the copy, so the peg's world position is first converted into the
    // copy's own coordinates.
    head->setPosition(copy->convertToNodeSpace(worldOf(peg)) - engine::Vec2(20.0f, 40.0f));
    copy->setPosition(scene->getHammer()->getPosition());
    // A whole second of overlap without a tap: touching the peg is not a hit unless a strike is
    // under way.
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(hammerHits(), 0);
}

TEST_F(P005Test, PileShrinksAQuarterOnPickUpAndGrowsTwoOnPutBack)
{
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    engine::Node* pile = node("nail_shadow");
    engine::Node* peg = node("nail")->getChildByName("nail4");
    for (int placed = 0; placed <= 3; ++placed)
    {
        SCOPED_TRACE(placed);
        // The number of placed pegs is set directly, which gives each size of the pile without
        // driving any peg.
        scene->getGameData().setSelectNailNum(placed);
        const engine::Vec2 at = centreOf(peg);
        m_engine.touchBegan(1, at);
        m_engine.stepSeconds(0.25f);
        // With none placed the pile drops to 3 * 0.25 = 0.75; with three placed it drops to 0, as
        // the last peg is in the hand.
        EXPECT_FLOAT_EQ(pile->getScaleY(), std::max(0.0f, (3 - placed) * 0.25f));
        EXPECT_FLOAT_EQ(pile->getScaleX(), 1.0f);
        EXPECT_NEAR(peg->getRotation(), 90.0f, 1e-3f);
        // Far from the marks, so the peg is not placed and flies back to the pile.
        m_engine.touchMoved(1, engine::Vec2(1000.0f, 650.0f));
        m_engine.step();
        m_engine.touchEnded(1, engine::Vec2(1000.0f, 650.0f));
        m_engine.stepSeconds(0.3f);
        // With none placed 5 * 0.25 = 1.25 is held at 1; with one it goes from 0.5 to 1, and with
        // three from 0 to 0.5.
        EXPECT_FLOAT_EQ(pile->getScaleY(), std::min(1.0f, (5 - placed) * 0.25f));
        EXPECT_NEAR(peg->getRotation(), 0.0f, 1e-3f);
        // The peg must return to its exact saved place and upright, or the next round would press
        // beside it.
        EXPECT_EQ(peg->getPosition(), VKBase::convertToVKBase(peg)->getSavedPosition());
    }
}

TEST_F(P005Test, PlacedPegSinksInAClipBetweenTheSoils)
{
    P005* scene = toPegs(1);
    ASSERT_NE(scene, nullptr);
    const struct
    {
        int mark;
        float scale;
    } cases[] = {{1, 1.0f}, {3, 0.8f}};
    // Mark 3 is drawn at 0.8 of full size, so it shows whether the peg takes over the scale of its
    // mark.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mark);
        engine::Node* peg = node("nail")->getChildByName(ZRTools::stringAddInt("nail", c.mark));
        engine::Node* mark = tentChild("tent_nail_position", 1, ZRTools::stringAddInt("nail", c.mark).c_str());
        dropPeg(c.mark);
        m_engine.stepSeconds(0.35f);
        // Dropping the peg moves it out of the pile's node into a clipping layer under the mark,
        // which hides what goes below the soil.
        auto* clip = dynamic_cast<VKLayer*>(peg->getParent());
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->isClipAreaEnabled());
        EXPECT_EQ(clip->getParent(), mark);
        engine::Node* back = mark->getChildByName("soil_b");
        engine::Node* front = mark->getChildByName("soil_f");
        // The clip is drawn over the back soil and under the front soil, so the peg seems to stand
        // in the hole.
        EXPECT_EQ(clip->getLocalZOrder(), back->getLocalZOrder() + 2);
        EXPECT_LT(clip->getLocalZOrder(), front->getLocalZOrder());
        EXPECT_TRUE(front->isVisible());
        // Tip on the soil line, then 18 points down into it.
        EXPECT_FLOAT_EQ(peg->getPositionX(), 12.0f);
        EXPECT_NEAR(peg->getPositionY(), 48.0f - 18.0f, 1e-3f);
        EXPECT_FLOAT_EQ(mark->getScale(), c.scale);
        EXPECT_NEAR(peg->getScale(), c.scale, 1e-3f);
        engine::Node* root = scene->getSceneLayout();
        ASSERT_TRUE(waitUntil([root] { return isEnabled(root); }, 3.0f));
        // The same wait as in the strike test: the head has to sway over the peg before a tap can
        // hit.
        m_engine.step(25);
        m_engine.tap(strikePoint());
        ASSERT_TRUE(waitUntil([root] { return isEnabled(root); }, 3.0f));
        m_engine.step();
        m_engine.tap(strikePoint());
        ASSERT_TRUE(waitUntil([scene] { return !scene->getGameData().getSwitchOffTouchNail(); }, 2.0f));
        // The drop left the tip at 48 - 18 = 30, and the two hits together drive it 20 further, to
        // 10.
        EXPECT_NEAR(peg->getPositionY(), 48.0f - 18.0f - 20.0f, 1e-3f);
        m_engine.stepSeconds(0.3f);
    }
}

TEST_F(P005Test, PressesRaiseTheTentThenTheCurtainClearsThePump)
{
    P005* scene = toPump(2);
    ASSERT_NE(scene, nullptr);
    VKSkeletonAnimation* tent = scene->getTentSkeleton();
    engine::Node* root = scene->getSceneLayout();
    engine::Node* pump = node("inflator");
    for (int press = 1; press <= 3; ++press)
    {
        SCOPED_TRACE(press);
        // Each press shuts off input until the tent has finished rising, so the next one has to
        // wait for it.
        ASSERT_TRUE(waitUntil([root] { return isEnabled(root); }, 3.0f));
        m_engine.step();
        m_engine.tap(centreOf(pump));
        EXPECT_EQ(tent->getPlayingAnimationName(0), ZRTools::stringAddInt("aniTentup0", press));
        EXPECT_FALSE(isEnabled(root));
        // The tent itself is disabled too, because a swipe on the pump is judged by the tent and
        // not by the layout.
        EXPECT_FALSE(tent->isEnabled());
        EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), press);
    }
    // No fourth press: everything stays disabled through the curtain.
    m_engine.step();
    m_engine.tap(centreOf(pump));
    EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), 3);
    // The third rise lasts 1 s, then the curtain: in 0.5 s, held 0.2 s, out 0.5 s, a 0.5 s pause.
    ASSERT_TRUE(waitUntil([scene] { return scene->getFadeLayer() != nullptr; }, 1.2f));
    engine::LayerColor* curtain = scene->getFadeLayer();
    // Frame numbers at which each phase is first seen, with -1 for not yet; each phase is looked
    // for after the one before it.
    int closed = -1;
    int opening = -1;
    int open = -1;
    int flags = -1;
    for (int frame = 0; frame < 150 && flags < 0; ++frame)
    {
        m_engine.step();
        const int opacity = curtain->getOpacity();
        if (closed < 0 && opacity == 255)
        {
            closed = frame;
            // The pump and the vampire must be gone exactly while the curtain is opaque, so that
            // the player never sees them vanish.
            EXPECT_EQ(scene->getVampire(), nullptr);
            EXPECT_EQ(node("inflator"), nullptr);
            for (VKSprite* item : scene->getHoseItems())
            {
                ASSERT_NE(item, nullptr);
                EXPECT_FALSE(item->isVisible());
                // The hose's bodies are switched off as well as hidden, since update draws enabled
                // bodies on their sprites.
                EXPECT_FALSE(static_cast<b2Body*>(item->getUserData())->IsEnabled());
            }
            EXPECT_FALSE(node("inflatorAmn")->isVisible());
        }
        if (closed >= 0 && opening < 0 && opacity < 255)
            opening = frame;
        if (opening >= 0 && open < 0 && opacity == 0)
            open = frame;
        if (scene->getGameData().getGameStep() == 6)
            flags = frame;
    }
    // At 60 frames a second 0.5 s is 30 frames and 0.2 s is 12; two frames either way allow for
    // where a step falls.
    EXPECT_NEAR(closed, 30, 2);
    EXPECT_NEAR(opening - closed, 12, 2);
    EXPECT_NEAR(open - opening, 30, 2);
    EXPECT_NEAR(flags - open, 30, 2);
}

TEST_F(P005Test, DownwardSwipeCountsOnlyWhileTheTentIsEnabled)
{
    P005* scene = toPump(1);
    ASSERT_NE(scene, nullptr);
    VKSkeletonAnimation* tent = scene->getTentSkeleton();
    engine::Node* pump = node("inflator");
    // The pump's centre is read anew on each call, and the finger goes down 30 points in three
    // moves.
    const auto swipe = [&] {
        const engine::Vec2 at = centreOf(pump);
        m_engine.touchBegan(1, at);
        for (int i = 1; i <= 3; ++i)
        {
            m_engine.step();
            m_engine.touchMoved(1, at - engine::Vec2(0.0f, 10.0f * i));
        }
        m_engine.step();
        m_engine.touchEnded(1, at - engine::Vec2(0.0f, 30.0f));
    };
    // The tent alone is disabled here while the pump still takes touches, so the refusal can come
    // only from the tent's state.
    tent->setEnabled(false, true);
    swipe();
    EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), 0);
    tent->setEnabled(true, true);
    swipe();
    EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), 1);
}

TEST_F(P005Test, DragBeforeTheFirstPressDoesNotFreezeThePump)
{
    P005* scene = toPump(1);
    ASSERT_NE(scene, nullptr);
    auto* working = dynamic_cast<VKSkeletonAnimation*>(node("inflatorAmn"));
    ASSERT_NE(working, nullptr);
    engine::Node* pump = node("inflator");
    const engine::Vec2 at = centreOf(pump);
    m_engine.touchBegan(1, at);
    for (int i = 1; i <= 4; ++i)
    {
        // Forty points sideways are neither a tap nor a downward swipe, so no press may be
        // counted.
        m_engine.step();
        m_engine.touchMoved(1, at + engine::Vec2(10.0f * i, 0.0f));
    }
    m_engine.step();
    m_engine.touchEnded(1, at + engine::Vec2(40.0f, 0.0f));
    EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), 0);
    // The pump's animation stands still after the drag; the next press has to set its speed back
    // to 1, or it would play without moving.
    EXPECT_FLOAT_EQ(working->getTimeScale(), 0.0f);
    m_engine.step();
    m_engine.tap(centreOf(pump));
    EXPECT_EQ(scene->getGameData().getPumpUpTentNum(), 1);
    EXPECT_FLOAT_EQ(working->getTimeScale(), 1.0f);
    EXPECT_EQ(working->getPlayingAnimationName(0), "aniPump");
    EXPECT_TRUE(working->isVisible());
}

TEST_F(P005Test, MissingRiseAnimationIsLoggedAndThePressEnds)
{
    // A tent 1 whose second rise is missing, found before the sample one.
    const std::string folder = m_engine.scratchFolder() + "shadow/";
    const std::string skeletons = folder + "game/skeleton/p005/tent/";
    engine::FileUtils::getInstance().createDirectory(skeletons);
    const std::string sample = std::string(VELLI_ASSETS) + "/game/skeleton/p005/tent/";
    // Atlas and picture are copied unchanged, so the skeleton still loads and differs in one
    // animation name.
    for (const char* file : {"tent01.atlas", "tent01.png"})
    {
        std::ifstream in(sample + file, std::ios::binary);
        std::ofstream(skeletons + file, std::ios::binary) << in.rdbuf();
    }
    std::ifstream json(sample + "tent01.json");
    // The extra brackets round the first iterator keep this from being read as the declaration of
    // a function.
    std::string text((std::istreambuf_iterator<char>(json)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\"aniTentup02\"");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of the name with its two quotation marks, and the new text is as long, so
    // the rest of the file is untouched.
    text.replace(at, 13, "\"aniTentupXX\"");
    std::ofstream(skeletons + "tent01.json") << text;
    // Added before the scene is made, since the tent's skeleton is looked up while the game runs.
    engine::FileUtils::getInstance().addSearchPath(folder, true);

    P005* scene = toPump(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(pumpThreeTimes(false));
    // The first and third rises exist, so one line is logged; the missing one must still end its
    // press, or the third could not follow.
    EXPECT_EQ(m_engine.countLogLines("pumpUpForTent animation missing"), 1);
    EXPECT_TRUE(waitUntil([scene] { return scene->getGameData().getGameStep() == 6; }, 5.0f));
}

TEST_F(P005Test, TappedFlagJumpsOntoTheTent)
{
    P005* scene = toFlags(1);
    ASSERT_NE(scene, nullptr);
    VKButton* next = scene->getNextButton();
    ASSERT_NE(next, nullptr);
    // The button stays hidden until a flag has been chosen, since there would be no flag to store.
    EXPECT_FALSE(next->isVisible());
    ASSERT_TRUE(tapFlag(1));
    m_engine.stepSeconds(0.6f);
    VKSkeletonAnimation* flag = scene->getFlagSkeleton();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getSkeletonDataFile(), "game/skeleton/p005/flag/flag01.json");
    // The landing place belongs to the tent, so it is compared with the hint drawn on tent 1.
    EXPECT_EQ(flag->getPosition(), tentChild("tent_flag_position", 1, "flaghint")->getPosition());
    EXPECT_NEAR(flag->getScale(), 0.8f, 1e-3f);
    EXPECT_EQ(flag->getPlayingAnimationName(0), "aniIdle");
    EXPECT_TRUE(flagContent(1)->getChildByName("correct")->isVisible());
    EXPECT_FALSE(flagContent(2)->getChildByName("correct")->isVisible());
    EXPECT_TRUE(waitForNextButton());

    // The chosen flag refuses a touch; another replaces it and moves the mark, the next button staying.
    ASSERT_TRUE(tapFlag(1));
    // The same pointer shows that the skeleton was kept and not built a second time.
    EXPECT_EQ(scene->getFlagSkeleton(), flag);
    ASSERT_TRUE(tapFlag(3));
    m_engine.stepSeconds(0.6f);
    ASSERT_NE(scene->getFlagSkeleton(), nullptr);
    EXPECT_EQ(scene->getFlagSkeleton()->getSkeletonDataFile(), "game/skeleton/p005/flag/flag03.json");
    EXPECT_FALSE(flagContent(1)->getChildByName("correct")->isVisible());
    EXPECT_TRUE(flagContent(3)->getChildByName("correct")->isVisible());
    // Changing the flag does not take the button away again.
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->isEnabled());
}

TEST_F(P005Test, FlagDragsScrollChooseOrReturn)
{
    P005* scene = toFlags(1);
    ASSERT_NE(scene, nullptr);
    auto* list = dynamic_cast<VKScrollLayer*>(node("ScrollView"));
    ASSERT_NE(list, nullptr);
    engine::Node* hint = tentChild("tent_flag_position", 1, "flaghint");
    // The first 40 points go left in small moves, because that direction takes the flag out of the
    // list while up and down scroll it. The finger then jumps to the drop point.
    const auto swipeLeftTo = [&](int k, const engine::Vec2& drop) {
        const engine::Vec2 at = centreOf(flagContent(k));
        m_engine.touchBegan(1, at);
        for (int i = 1; i <= 4; ++i)
        {
            m_engine.step();
            m_engine.touchMoved(1, at - engine::Vec2(10.0f * i, 0.0f));
        }
        m_engine.step();
        m_engine.touchMoved(1, drop);
        m_engine.step();
        m_engine.touchEnded(1, drop);
    };

    // Up the list: it scrolls, nothing is chosen.
    const float listY = list->getPositionY();
    const engine::Vec2 at = centreOf(flagContent(2));
    m_engine.touchBegan(1, at);
    for (int i = 1; i <= 5; ++i)
    {
        m_engine.step();
        m_engine.touchMoved(1, at + engine::Vec2(0.0f, 12.0f * i));
    }
    // The finger went up 60 points; more than 20 is asked for, as part of the way may be spent on
    // deciding the direction.
    EXPECT_GT(list->getPositionY(), listY + 20.0f);
    m_engine.step();
    m_engine.touchEnded(1, at + engine::Vec2(0.0f, 60.0f));
    m_engine.stepSeconds(1.0f);
    // 0 means that no flag has been chosen.
    EXPECT_EQ(scene->getGameData().getSelectFlagTypeId(), 0);

    // Dropped beside the tent: it goes back and the hint blinks again 3 s later.
    swipeLeftTo(2, engine::Vec2(300.0f, 650.0f));
    EXPECT_EQ(scene->getGameData().getSelectFlagTypeId(), 0);
    m_engine.stepSeconds(0.4f);
    // The copies are stored from index 0, so flag 2 is at index 1.
    VKSprite* copy = scene->getFlagTouchCopies()[1];
    EXPECT_EQ(copy->getPosition(), copy->getSavedPosition());
    auto* record = dynamic_cast<ZRP005ObjectCfg::flagCfg*>(copy->getUserObject());
    ASSERT_NE(record, nullptr);
    // The dragged picture is hidden by its opacity once it is home, ready to be used again.
    EXPECT_EQ(record->dragCopy.get()->getOpacity(), 0);
    // The hint stays dark right after the failed drop and blinks again 3 s later, so it is checked
    // on both sides of that wait.
    EXPECT_EQ(hint->getOpacity(), 0);
    m_engine.stepSeconds(3.0f);
    EXPECT_GT(hint->getOpacity(), 0);

    // Dropped on the tent: chosen.
    engine::Node* area = tentChild("tent_flag_position", 1, "hitLayer");
    swipeLeftTo(2, centreOf(area));
    EXPECT_EQ(scene->getGameData().getSelectFlagTypeId(), 2);
    m_engine.stepSeconds(0.6f);
    ASSERT_NE(scene->getFlagSkeleton(), nullptr);
    EXPECT_EQ(scene->getFlagSkeleton()->getSkeletonDataFile(), "game/skeleton/p005/flag/flag02.json");
    // The copy goes home after a successful drop as well, so the flag could be dragged again.
    EXPECT_EQ(copy->getPosition(), copy->getSavedPosition());
}

TEST_F(P005Test, FlagOutsideTheListWindowIsRefused)
{
    P005* scene = toFlags(1);
    ASSERT_NE(scene, nullptr);
    auto* list = dynamic_cast<VKScrollLayer*>(node("ScrollView"));
    engine::Node* hidden = flagContent(5);
    const engine::Vec2 at = centreOf(hidden);
    const engine::Rect window = list->getScrollRect();
    // Makes sure the test means something: flag 5 has to lie outside the window, which is given in
    // the coordinates of the list's parent.
    ASSERT_FALSE(window.containsPoint(list->getParent()->convertToNodeSpace(at)));
    m_engine.touchBegan(1, at);
    for (int i = 1; i <= 4; ++i)
    {
        m_engine.step();
        m_engine.touchMoved(1, at - engine::Vec2(10.0f * i, 0.0f));
    }
    // Dragging a flag would pause the list's scrolling; here the drag must not have begun.
    EXPECT_FALSE(list->isScrollPaused());
    engine::Node* area = tentChild("tent_flag_position", 1, "hitLayer");
    // The finger still goes on to the tent, where a flag really being carried would be chosen.
    m_engine.touchMoved(1, centreOf(area));
    m_engine.step();
    m_engine.touchEnded(1, centreOf(area));
    EXPECT_EQ(scene->getGameData().getSelectFlagTypeId(), 0);
}

TEST_F(P005Test, NextEndsOnceAndLateFlagsChangeNothingThere)
{
    P005* scene = toFlags(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(tapFlag(1));
    ASSERT_TRUE(waitForNextButton());
    // Another flag on its way when next is tapped twice, 100 ms apart.
    ASSERT_TRUE(tapFlag(2));
    tapNext();
    m_engine.stepSeconds(0.1f);
    // The handler is called directly because the hidden button would no longer take a tap; it is
    // the second call itself that must be ignored.
    scene->onNextButtonClick(scene->getNextButton(), nullptr);
    EXPECT_EQ(scene->getGameWillOverCount(), 1);
    EXPECT_EQ(scene->getGameData().getGameStep(), 7);
    m_engine.stepSeconds(0.6f);
    // The landing sets the flag but keeps the next button hidden.
    EXPECT_EQ(scene->getFlagSkeleton()->getSkeletonDataFile(), "game/skeleton/p005/flag/flag02.json");
    VKButton* next = scene->getNextButton();
    // The flag landing after the end has begun would normally show the button, which would let the
    // ending start again.
    EXPECT_FALSE(next->isVisible() && next->isEnabled());
    // Flags refuse touches from now on.
    EXPECT_FALSE(tapFlag(3));
    EXPECT_EQ(scene->getGameData().getSelectFlagTypeId(), 2);
    ASSERT_TRUE(waitUntil([scene] { return scene->hasFinishedGame(); }, 6.0f));
    // The stored flag is the second one, which was still in the air when next was tapped.
    EXPECT_EQ(GameManager::getInstance()->getTentFlagType(), 2);
}

} // namespace

namespace
{

TEST_F(P005Test, HintsWithoutTheirPicturesAreLeftOut)
{
    const std::string folder = m_engine.scratchFolder() + "shadow/";
    engine::FileUtils::getInstance().createDirectory(folder + "game/p000_general");
    // The files hold plain text, so they are found but cannot be loaded as pictures.
    for (const char* file : {"game/p000_general/hand03.png", "game/p000_general/arrowSmall.png"})
        std::ofstream(folder + file) << "not a picture";
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    P005* scene = toPump(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getHand(), nullptr);
    EXPECT_EQ(scene->getArrow(), nullptr);
    // The rest of the pumping has to work with the hand and arrow missing, as every use of them
    // must allow for null.
    ASSERT_TRUE(pumpThreeTimes(false));
    EXPECT_TRUE(waitUntil([scene] { return scene->getGameData().getGameStep() == 6; }, 5.0f));
}

// A window width and where the waiting hammer should stand in it.
struct ParkCase
{
    const char* label;
    float frameWidth;
    float parkedX;
};

class P005ParkTest : public TentSceneTest, public ::testing::WithParamInterface<ParkCase>
{
protected:
    P005ParkTest() : TentSceneTest(engine::Size(GetParam().frameWidth, 768.0f)) {}
};

TEST_P(P005ParkTest, HammerWaitsOutOfSightFromTheStart)
{
    // No time is run here: the hammer must be out of sight from the first frame.
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    VKSprite* hammer = scene->getHammer();
    VKSprite* copy = scene->getHammerCopy();
    ASSERT_NE(hammer, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(hammer->getParent(), scene->getSceneLayout());
    EXPECT_EQ(hammer->getLocalZOrder(), P005::kHammerZOrder);
    EXPECT_EQ(copy->getLocalZOrder(), P005::kSwingCopyZOrder);
    EXPECT_TRUE(hammer->isVisible());
    EXPECT_FALSE(copy->isVisible());
    // The layout is shifted right by 86.5 in the wide window, so the hammer is parked that much
    // further left: -400 - 86.5 = -486.5.
    EXPECT_FLOAT_EQ(hammer->getPositionX(), GetParam().parkedX);
    EXPECT_FLOAT_EQ(hammer->getPositionY(), P005::kParkedHammerY);
    // Its whole picture lies left of the window.
    const engine::Rect seen = hammer->getBoundingBox();
    // The right edge is the one that counts, converted to the world because the layout does not
    // begin at the window's edge in both cases.
    EXPECT_LT(scene->getSceneLayout()->convertToWorldSpace(engine::Vec2(seen.getMaxX(), 0.0f)).x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Frames, P005ParkTest, ::testing::Values(
    ParkCase{"design", 1363.0f, -400.0f},
    ParkCase{"wide", 1536.0f, -486.5f}),
    [](const ::testing::TestParamInfo<ParkCase>& info) { return std::string(info.param.label); });

} // namespace
