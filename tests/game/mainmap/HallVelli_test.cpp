/*
 * Sets a walking character on a small tiled map, gives her requests to walk, jump, float or stop,
 * and checks her position, speed, animation, sounds and what follows her. The fixture's showOn
 * writes the stored kite choices, builds the map, then puts a layer and a HallVelli into a running
 * scene. Tests mostly follow one pattern: make a request, step the engine by frames or seconds,
 * then read her state. The sound player, the key-value store and GameManager are shared by
 * everything here, so the tests and the fixture's destructor reset what they touch. A second
 * fixture rebuilds the scene on a full game map for recentring.
 */
#include "game/mainmap/HallVelli.h"

#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/TiledMapHelper.h"
#include "game/mainmap/HallKite.h"
#include "platform/actions/ActionInstant.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/game/mainmap/data/";

// Map points of the 12 x 4 crossing fixture (32-point tiles): the left bank in columns 0-4, the river in 5-6,
// the right bank in 7-11; the landings on row 2.
const Vec2 kLeftBank(48, 48);
// 176 / 32 = 5.5, the middle of column 5, the first river column. The map is 128 points high and y
// 48 lies 80 below its top, so this is row 2. The other points are tile centres too, which lets
// the tests expect exact end positions.
const Vec2 kLeftBoat(176, 48);
const Vec2 kRightBank(336, 80);
const Vec2 kRiver(208, 112);

class HallVelliTest : public ::testing::Test
{
protected:
    // The members below are initialised before this body runs, so the engine already exists when
    // showOn builds the scene.
    HallVelliTest() { showOn(kData + "crossing.tmx"); }

    ~HallVelliTest() override
    {
        // The listener's lambda captures this fixture, so it must be gone before the fixture is.
        // The engine member is destroyed only after this body.
        if (m_listener)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
        GameManager::getInstance()->touchClaimCount = 0;
        GameManager::destroy();
    }

    // May be called again after GameManager::destroy(); layer and velli then point to the new
    // scene's nodes. A kiteNo of 0 leaves her without a kite.
    void showOn(const std::string& map, int kiteNo = 1)
    {
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        // The choices go into the store before the map and HallVelli are created, so that creation
        // finds them.
        store.setIntegerForKey("P001_kiteNo", kiteNo);
        store.setIntegerForKey("P001_materialNo", 1);
        store.setStringForKey("P001_wingNo", "1");
        store.setStringForKey("P001_tailNo", "1");
        GameManager::getInstance()->createMainMap(map);
        auto* scene = engine::Scene::create();
        layer = engine::Node::create();
        layer->setContentSize(TiledMapHelper::getInstance()->getMapSize());
        scene->addChild(layer);
        velli = HallVelli::create();
        // A fatal assertion needs a function that returns void and cannot stand in a constructor,
        // which is why this set-up is a function of its own.
        ASSERT_NE(velli, nullptr);
        velli->setPosition(kLeftBank);
        layer->addChild(velli);
        velli->changeBoatToParent(layer);
        // The kite now lives in the layer's coordinates, beside her and not under her. The kite
        // tests convert its anchor into the layer's space for this reason.
        velli->changeKiteToParent(layer);
        engine.runScene(scene);
    }

    // Call this at most once in a test: m_listener holds a single listener for the destructor to
    // remove.
    void listenForStop()
    {
        m_listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "velliStopMoveNotifi", [this](engine::EventCustom*) { ++stopNotifications; });
    }

    std::string playing() const { return velli->velliSkeleton->getPlayingAnimationName(0); }

    // A tap inside her "clickBox" (40 x 80 above the skeleton's origin).
    void tapHer() { engine.tap(velli->velliSkeleton->convertToWorldSpace(Vec2(0, 40))); }

    engine::TestEngine engine;
    engine::Node* layer = nullptr;
    HallVelli* velli = nullptr;
    int stopNotifications = 0;

private:
    engine::EventListenerCustom* m_listener = nullptr;
};

bool isWalkSoundOn()
{
    return Common::sound.isPlaying("Common:walk");
}

bool isRunSoundOn()
{
    return Common::sound.isPlaying("Common:run");
}

} // namespace

// The two thresholds are probed from both sides: below 100 points she walks at 150 a second, from
// 100 on she runs at 300. Hide mode raises the speed of short walks but leaves their animation
// alone, and the river replaces the animation but not the speed.
TEST_F(HallVelliTest, SpeedAndAnimationFollowTheDistance)
{
    const struct
    {
        const char* label;
        bool hideMode;
        bool inRiver;
        float distance;
        float speed;
        const char* animation;
    } cases[] = {
        {"99 walks", false, false, 99.0f, 150.0f, "aniWalk"},
        {"100 runs", false, false, 100.0f, 300.0f, "aniRun"},
        {"hide mode, 99", true, false, 99.0f, 300.0f, "aniWalk"},
        {"hide mode, 100", true, false, 100.0f, 300.0f, "aniRun"},
        {"river, 99", false, true, 99.0f, 150.0f, "aniBoat"},
        {"river, 100", false, true, 100.0f, 300.0f, "aniBoat"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Both flags stay on her between cases, so each case sets both.
        velli->hideMode = c.hideMode;
        velli->setIsInRiver(c.inRiver);
        velli->setPosition(Vec2(10, 10));
        // Leftover sounds of the case before would make the checks on isPlaying meaningless.
        Common::sound.stopAll();
        velli->move({Vec2(10, 10), Vec2(10 + c.distance, 10)});
        EXPECT_FLOAT_EQ(velli->getMoveSpeed(), c.speed);
        EXPECT_EQ(playing(), c.animation);
        EXPECT_TRUE(velli->moving);
        EXPECT_EQ(isWalkSoundOn(), !c.inRiver && c.distance < 100.0f);
        EXPECT_EQ(isRunSoundOn(), !c.inRiver && c.distance >= 100.0f);
        // The time the walk needs plus a margin: 99 points at 150 take 0.66 s, so 0.76 s are
        // stepped; 100 points at 300 take 0.33 s, so 0.43 s.
        engine.stepSeconds(c.distance / c.speed + 0.1f);
        EXPECT_EQ(velli->getPosition(), Vec2(10 + c.distance, 10));
        EXPECT_FALSE(velli->moving);
        // On the water the boat animation also serves for standing still, so arrival does not
        // switch to idle.
        EXPECT_EQ(playing(), c.inRiver ? "aniBoat" : "aniIdle");
        EXPECT_FALSE(isWalkSoundOn());
        EXPECT_FALSE(isRunSoundOn());
        // She walked toward larger x: facing 1, mirrored.
        EXPECT_EQ(velli->direction, MoveBase::DirectionRight);
        EXPECT_LT(velli->velliSkeleton->getScaleX(), 0.0f);
    }
}

// A path needs a start and an end. With none or one point the request is dropped whole: she stays
// put and the callback does not run either.
TEST_F(HallVelliTest, WalksOfFewerThanTwoPointsDoNothing)
{
    int runs = 0;
    auto* callback = engine::CallFunc::create([&runs]() { ++runs; });
    velli->moveWithEndFunc({}, callback);
    velli->moveWithEndFunc({Vec2(100, 48)}, callback);
    engine.stepSeconds(1.0f);
    EXPECT_FALSE(velli->isMoving());
    EXPECT_EQ(velli->getPosition(), kLeftBank);
    EXPECT_EQ(runs, 0);
}

// A walk with a callback cannot be broken until she arrives, so the caller can count on it. The
// route crosses the river in several legs, yet the callback must run once, at the end of the last.
TEST_F(HallVelliTest, FindPathArrivesOnceAndIsUnbreakable)
{
    int runs = 0;
    ASSERT_TRUE(velli->findPath(kRightBank, engine::CallFunc::create([&runs]() { ++runs; })));
    EXPECT_FALSE(velli->canBreakMoving());
    engine.stepSeconds(10.0f);
    EXPECT_EQ(velli->getPosition(), kRightBank);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(velli->isInRiver());
    EXPECT_TRUE(velli->canBreakMoving());

    // A walk without a callback on one bank may be broken.
    const Vec2 alongTheBank(272, 48);
    ASSERT_TRUE(velli->findPath(alongTheBank, nullptr));
    EXPECT_TRUE(velli->isMoving());
    EXPECT_TRUE(velli->canBreakMoving());
    // Even 64 points left plus 32 down, 96 in all, take 0.64 s at walking speed, so 2 s are ample.
    engine.stepSeconds(2.0f);
    EXPECT_EQ(velli->getPosition(), alongTheBank);
    EXPECT_EQ(velli->direction, MoveBase::DirectionLeft);
    EXPECT_GT(velli->velliSkeleton->getScaleX(), 0.0f);
}

// The trail has its full length from the start; index 0 is the oldest position and 160 the newest.
// Only walking adds to it: standing and jumping leave it as it is.
TEST_F(HallVelliTest, TrailKeepsTheLast161Positions)
{
    ASSERT_EQ(velli->positionTrail.size(), HallVelli::kTrailLength);
    // 600 points are above the running threshold, so she covers them at 300 a second, in 2 s.
    velli->move({kLeftBank, Vec2(48 + 150 * 4, 48)});
    engine.step(200);
    ASSERT_EQ(velli->positionTrail.size(), 161u);
    EXPECT_EQ(velli->positionTrail[160], velli->getPosition());
    EXPECT_LT(velli->positionTrail[159].x, velli->positionTrail[160].x);

    velli->stopMoving();
    // One frame lets the trail settle after the stop, before its ends are noted for comparison.
    engine.step();
    const Vec2 newest = velli->positionTrail[160];
    const Vec2 oldest = velli->positionTrail[0];
    engine.step(30);
    EXPECT_EQ(velli->positionTrail[160], newest);
    EXPECT_EQ(velli->positionTrail[0], oldest);

    // A jump changes her position as well, so this tells recording a walk from recording just any
    // change of place.
    velli->jumpToLand(Vec2(velli->getPositionX() + 40, 48), nullptr);
    engine.step(20);
    EXPECT_EQ(velli->positionTrail[160], newest);
    EXPECT_EQ(velli->positionTrail[0], oldest);
}

TEST_F(HallVelliTest, KiteChasesItsAnchor)
{
    HallKite* kite = velli->kite.get();
    ASSERT_NE(kite, nullptr);
    const struct
    {
        const char* label;
        float distance;
        float speed;
    } cases[] = {
        {"far", 250.0f, 400.0f},
        {"near", 50.0f, 300.0f},
        {"close", 10.0f, 300.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Brings the anchor up to date before the kite is placed relative to it.
        engine.step();
        const Vec2 anchor = layer->convertToNodeSpace(
            velli->kiteIdleNode->getParent()->convertToWorldSpace(velli->kiteIdleNode->getPosition()));
        // The anchor bobs 33 points a second; the frame moves it by well under a point.
        const Vec2 start = anchor + Vec2(0, c.distance);
        kite->setPosition(start);
        engine.step();
        // The anchor is read again because the kite aimed at where it stood during this frame, not
        // at where it was before.
        const Vec2 now = layer->convertToNodeSpace(
            velli->kiteIdleNode->getParent()->convertToWorldSpace(velli->kiteIdleNode->getPosition()));
        const float dist = start.distance(now);
        const float dt = engine::TestEngine::kFrameDt;
        // The kite covers a share of the gap that stays below 1, so it cannot overshoot. With
        // frames of 1/60 s, for example, a gap of 50 at speed 300 gives 0.0167 / (0.0167 +
        // 0.1667), about 0.09, or some 4.5 points.
        const float t = dt / (dt + dist / c.speed);
        const Vec2 expected = start + (now - start) * t;
        EXPECT_NEAR(kite->getPositionX(), expected.x, 1e-3f);
        EXPECT_NEAR(kite->getPositionY(), expected.y, 1e-3f);
    }
}

TEST_F(HallVelliTest, IdleKiteFacesAsSheDoes)
{
    HallKite* kite = velli->kite.get();
    ASSERT_NE(kite, nullptr);
    for (MoveBase::Direction facing : {MoveBase::DirectionRight, MoveBase::DirectionLeft})
    {
        SCOPED_TRACE(facing);
        velli->changeDirection(facing);
        engine.step();
        const Vec2 anchor = layer->convertToNodeSpace(
            velli->kiteIdleNode->getParent()->convertToWorldSpace(velli->kiteIdleNode->getPosition()));
        kite->setPosition(anchor + Vec2(5, 0));
        engine.step();
        // The kite's picture follows the same rule as her skeleton: a positive x scale faces left,
        // a negative one right. The anchor's own x changes sign along with it.
        EXPECT_EQ(kite->getScaleX() > 0.0f, facing == MoveBase::DirectionLeft);
        EXPECT_FLOAT_EQ(velli->kiteIdleNode->getPositionX(), facing == MoveBase::DirectionLeft ? 600.0f : -600.0f);
    }
}

TEST_F(HallVelliTest, StringRunsFromHerToTheKite)
{
    HallKite* kite = velli->kite.get();
    ASSERT_NE(kite, nullptr);
    ASSERT_NE(velli->kiteLine, nullptr);
    engine.step();
    const engine::Node* link = kite->getLineNode();
    ASSERT_NE(link, nullptr);
    // The string is placed in her coordinates, so the kite's end of it is taken through world
    // space into hers.
    const Vec2 p = velli->convertToNodeSpace(link->getParent()->convertToWorldSpace(link->getPosition()));
    const Vec2 s = velli->kiteLine->getPosition();
    // Node rotation runs clockwise and in degrees, and 57.29578 is degrees per radian. A link
    // straight to the right of the string's start gives 180 - 180 = 0; one straight above gives
    // 180 + 90 = 270.
    EXPECT_NEAR(velli->kiteLine->getRotation(), 180.0f - std::atan2(s.y - p.y, s.x - p.x) * 57.29578f, 1e-3f);
    // The string is one picture stretched along x, so its scale times its width must equal the
    // gap.
    EXPECT_NEAR(velli->kiteLine->getScaleX() * velli->kiteLine->getContentSize().width, p.distance(s), 1e-2f);

    velli->setVisible(false);
    // The kite is no child of hers and does not inherit her visibility; it takes a frame for it to
    // follow.
    engine.step();
    EXPECT_FALSE(kite->isVisible());
    EXPECT_FALSE(velli->kiteLine->isVisible());
}

TEST_F(HallVelliTest, NoStoredKiteLeavesHerWithoutOne)
{
    // The fixture's constructor has already built a scene with kite 1, so that state is dropped
    // before building anew.
    GameManager::destroy();
    showOn(kData + "crossing.tmx", 0);
    EXPECT_EQ(velli->kite.get(), nullptr);
    ASSERT_TRUE(velli->findPath(kRightBank, nullptr));
    engine.stepSeconds(10.0f);
    EXPECT_EQ(velli->getPosition(), kRightBank);
}

TEST_F(HallVelliTest, TapStopsHerAndPostsTheNotification)
{
    listenForStop();
    ASSERT_TRUE(velli->findPath(kRightBank, nullptr));
    engine.step(10);
    // A claim count above zero means something else has taken the touch, and her tap must then be
    // ignored. A tap she accepts raises the count to 1 herself.
    GameManager::getInstance()->touchClaimCount = 1;
    tapHer();
    EXPECT_TRUE(velli->isMoving());
    EXPECT_EQ(stopNotifications, 0);

    GameManager::getInstance()->touchClaimCount = 0;
    tapHer();
    EXPECT_FALSE(velli->isMoving());
    EXPECT_EQ(stopNotifications, 1);
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1);
    // Either cheer may be picked, so both are accepted.
    const std::string cheer = playing();
    EXPECT_TRUE(cheer == "aniHappy1" || cheer == "aniHappy2") << cheer;
    const Vec2 stopped = velli->getPosition();
    engine.stepSeconds(1.0f);
    EXPECT_EQ(velli->getPosition(), stopped);
}

TEST_F(HallVelliTest, TapDuringACheerKeepsTheCheer)
{
    listenForStop();
    // Past the debounce of any earlier tap.
    engine.stepSeconds(1.0f);
    velli->move({kLeftBank, Vec2(600, 48)});
    engine.step(10);
    velli->velliSkeleton->playAnimation("aniHappy2", false, 0);
    // The track entry is compared by pointer: a restarted "aniHappy2" would have the same name but
    // a new entry.
    engine::TrackEntry* cheer = velli->velliSkeleton->getCurrent(0);
    tapHer();
    EXPECT_FALSE(velli->isMoving());
    EXPECT_EQ(stopNotifications, 1);
    EXPECT_EQ(velli->velliSkeleton->getCurrent(0), cheer);
}

TEST_F(HallVelliTest, TapMidJumpLandsAndDropsTheNextLeg)
{
    ASSERT_TRUE(velli->findPath(kRightBank, nullptr));
    // The jump's action shows under its tag once she reaches the bank's edge; the frame limit
    // keeps a failure from looping forever.
    for (int frame = 0; frame < 600 && !velli->getActionByTag(MoveBase::kTagJump); ++frame)
        engine.step();
    ASSERT_NE(velli->getActionByTag(MoveBase::kTagJump), nullptr);
    engine.step(5);
    // She cannot stop in mid-air: the jump runs on to its landing point in the boat, and only the
    // legs after it are dropped.
    velli->stopMoving();
    engine.stepSeconds(3.0f);
    EXPECT_EQ(velli->getPosition(), kLeftBoat);
    EXPECT_TRUE(velli->isInRiver());
    EXPECT_FALSE(velli->isMoving());
    ASSERT_NE(velli->boat.get(), nullptr);
    EXPECT_TRUE(velli->boat->isVisible());
    // A new request starts from the water.
    ASSERT_TRUE(velli->findPath(kRiver, nullptr));
    engine.stepSeconds(3.0f);
    EXPECT_EQ(velli->getPosition(), kRiver);
}

// A jump in progress makes findPath answer false, and the jump still ends where it was headed.
TEST_F(HallVelliTest, FindPathRefusedDuringAJump)
{
    velli->jumpToLand(Vec2(80, 48), nullptr);
    engine.step();
    EXPECT_FALSE(velli->findPath(kLeftBank, nullptr));
    engine.stepSeconds(1.0f);
    EXPECT_EQ(velli->getPosition(), Vec2(80, 48));
}

TEST_F(HallVelliTest, IdleLifeChainsByCompletion)
{
    const struct
    {
        const char* label;
        const char* finished;
        // The animations allowed to follow; idle has two because the choice between them varies.
        std::vector<std::string> next;
    } cases[] = {
        {"happy1", "aniHappy1", {"aniIdle"}},
        {"happy2", "aniHappy2", {"aniIdle"}},
        {"special", "aniSpecial", {"aniIdle"}},
        {"boat", "aniBoat", {"aniBoat"}},
        {"idle", "aniIdle", {"aniIdle", "aniSpecial"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        velli->velliSkeleton->playAnimation(c.finished, false, 0);
        // The completion handler is called by hand, so no animation has to play out.
        velli->onSkeletonComplete(0, 1);
        const std::string next = playing();
        EXPECT_NE(std::find(c.next.begin(), c.next.end(), next), c.next.end()) << next;
    }
    velli->velliSkeleton->playAnimation("aniWalk", false, 0);
    engine::TrackEntry* walk = velli->velliSkeleton->getCurrent(0);
    velli->onSkeletonComplete(0, 1);
    // An unchanged entry shows that completion of the walk cycle chains nothing: the walk itself
    // decides when that animation ends.
    EXPECT_EQ(velli->velliSkeleton->getCurrent(0), walk);
}

class HallVelliCentreTest : public HallVelliTest
{
protected:
    HallVelliCentreTest()
    {
        // The base constructor has already shown the crossing map, so its state is dropped before
        // the larger map is built.
        GameManager::destroy();
        showOn("game/p101_main/main.tmx");
    }
};

TEST_F(HallVelliCentreTest, RecentringWalksToTheMiddleOfTheWindow)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float ox = engine::Director::getInstance()->getVisibleOrigin().x;
    TiledMapHelper* helper = TiledMapHelper::getInstance();
    const Vec2 start(ox + 150, window.height * 0.25f);
    const Vec2 goal(window.width * 0.5f, window.height * 0.25f);
    // Start and goal must lie on the same kind of road, or the case would test a crossing instead
    // of recentring.
    ASSERT_EQ(helper->getRoadType(helper->tileCoordForPosition(start)),
              helper->getRoadType(helper->tileCoordForPosition(goal)));
    velli->setPosition(start);
    engine.step();

    const struct
    {
        const char* label;
        Vec2 mapOffset;
        bool isUnbreakable;
        bool walks;
    } cases[] = {
        {"goal on the map", Vec2::ZERO, false, true},
        {"unbreakable walk", Vec2::ZERO, true, false},
        {"goal beyond the right edge", Vec2(-helper->getMapSize().width, 0), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        velli->stopActionByTag(MoveBase::kTagWalk);
        velli->setPosition(start);
        engine.step();
        if (c.isUnbreakable)
        {
            // The callback, though empty, is what makes this walk unbreakable.
            ASSERT_TRUE(velli->findPath(start + Vec2(1, 64), engine::CallFunc::create([]() {})));
        }
        velli->findPathToCenter(c.mapOffset);
        engine.stepSeconds(8.0f);
        // Walks end on tile centres, so the expected point is the centre of the goal's tile and
        // not the goal itself.
        const Vec2 centre = helper->positionForTileCoord(helper->tileCoordForPosition(goal));
        if (c.walks)
        {
            EXPECT_EQ(velli->getPosition(), centre);
        }
        else
        {
            EXPECT_NE(velli->getPosition(), centre);
        }
        // In the unbreakable case she has moved on her own walk, so only the refused case can
        // expect her still at the start.
        if (!c.walks && !c.isUnbreakable)
        {
            EXPECT_EQ(velli->getPosition(), start);
        }
    }
}

// The zones reach 200 points in from each side; 199 and 201 fall on either side of that limit
// without resting on the exact boundary. Only the start of a walk matters, so no frames are
// stepped after the request.
TEST_F(HallVelliCentreTest, RecentringAwayFromTheEdgesDoesNothing)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float ox = engine::Director::getInstance()->getVisibleOrigin().x;
    const struct
    {
        const char* label;
        float x;
        bool walks;
    } cases[] = {
        {"inside the left zone", ox + 199, true},
        {"on the left zone's edge", ox + 201, false},
        {"on the right zone's edge", window.width - 201 - ox, false},
        {"inside the right zone", window.width - 199 - ox, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const Vec2 start(c.x, window.height * 0.25f);
        velli->stopActionByTag(MoveBase::kTagWalk);
        velli->setPosition(start);
        engine.step();
        velli->findPathToCenter(Vec2::ZERO);
        EXPECT_EQ(velli->isMoving(), c.walks);
    }
}
