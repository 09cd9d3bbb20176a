/*
 * Runs a small walker over the crossing map and checks how a request to findModelPath is split
 * into walks, jumps into the boat and jumps ashore. The walker supplies moveWithEndFunc and logs
 * each leg in events, while the jumps themselves, the facing, the depth and the boat come from
 * MoveBase. Later legs start as earlier ones finish, so the tests make a request, step the
 * engine's clock and then compare the log, the position and the number of callback runs. The map
 * must be loaded before a path is asked for.
 */
#include "game/mainmap/MoveBase.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/GameManager.h"
#include "game/core/TiledMapHelper.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/game/mainmap/data/";

// Map points of the 12 x 4 crossing fixture (32-point tiles, 128 high): the left bank in columns 0-4, the
// river in 5-6, the right bank in 7-11; the landings on row 2.
const Vec2 kLeftBank(48, 48);
// Points are tile centres: x 144 is 4 x 32 + 16, the middle of column 4. Rows count from the top
// while y grows upwards, so y 48 is 80 points below the top edge at 128 and falls in row 2.
const Vec2 kLeftPort(144, 48);
const Vec2 kLeftBoat(176, 48);
const Vec2 kRightBoat(208, 48);
const Vec2 kRightPort(240, 48);
const Vec2 kRightBank(336, 80);
const Vec2 kRiver(208, 112);
const Vec2 kEnclosed(16, 112);
const Vec2 kBlock(80, 16);

// Three 32-point tiles a second, or 1.6 points a frame at 60 frames a second.
constexpr float kSpeed = 96.0f;

std::string text(const Vec2& point)
{
    return "(" + std::to_string(static_cast<int>(std::lround(point.x))) + "," +
           std::to_string(static_cast<int>(std::lround(point.y))) + ")";
}

// A walker as the map's walkers are: a node with a model child, walking at a fixed speed, recording each
// walk, jump and change of the boat's visibility.
class TestWalker : public engine::Node, public MoveBase
{
public:
    static TestWalker* create()
    {
        auto* walker = new TestWalker();
        walker->init();
        walker->autorelease();
        return walker;
    }

    bool init() override
    {
        engine::Node::init();
        model = engine::Node::create();
        addChild(model);
        scheduleUpdate();
        return true;
    }

    engine::Node* getModel() override { return model; }
    engine::Node* getInstance() override { return this; }

    // Turns the points into one sequence: for each stretch a call that sets the facing and a move
    // lasting its length over kSpeed, then a call that clears moving, then the end callback. From
    // (48,48) to (144,48) is 96 points, so that walk takes one second.
    void moveWithEndFunc(const std::vector<Vec2>& points, engine::CallFunc* callback) override
    {
        // A walk needs a start and an end; with fewer points nothing changes and the callback is
        // not run.
        if (points.size() < 2)
            return;
        // The old walk and jump go first, or two actions would set the position at once and the
        // old callback could still run.
        stopActionByTag(kTagWalk);
        stopActionByTag(kTagJump);
        moving = false;
        moveSpeed = kSpeed;
        events.push_back("walk " + text(points.front()) + "-" + text(points.back()));
        std::vector<engine::FiniteTimeAction*> steps;
        for (size_t i = 1; i < points.size(); ++i)
        {
            const Vec2 from = points[i - 1];
            const Vec2 to = points[i];
            // from and to are captured by value because the call runs during the walk, when points
            // may be gone.
            steps.push_back(engine::CallFunc::create([this, from, to]() { changeDirection(from, to); }));
            steps.push_back(engine::MoveTo::create(from.distance(to) / kSpeed, to));
        }
        // Cleared before the end callback: a callback that starts another leg sets moving to true,
        // and a later clear would undo that.
        steps.push_back(engine::CallFunc::create([this]() { moving = false; }));
        if (callback)
            steps.push_back(callback);
        moving = true;
        engine::Action* walk = engine::Sequence::create(steps);
        walk->setTag(kTagWalk);
        runAction(walk);
    }

    void jumpToRiver(const Vec2& point, engine::CallFunc* callback) override
    {
        events.push_back("river " + text(point));
        MoveBase::jumpToRiver(point, callback);
    }

    void jumpToLand(const Vec2& point, engine::CallFunc* callback) override
    {
        events.push_back("land " + text(point));
        MoveBase::jumpToLand(point, callback);
    }

    // The boat is looked at once a frame, so its change is logged after anything a walk or jump
    // logged earlier in that frame. This is why the expected lists can hold a walk from (176,48)
    // ahead of "boat shown".
    void update(float dt) override
    {
        updateLocalZorder(dt);
        const bool isBoatShown = boat && boat->isVisible();
        if (isBoatShown != m_wasBoatShown)
            events.push_back(isBoatShown ? "boat shown" : "boat hidden");
        m_wasBoatShown = isBoatShown;
    }

    using MoveBase::cancelChainedLegs;

    engine::Node* model = nullptr;
    std::vector<std::string> events;

private:
    bool m_wasBoatShown = false;
};

class MoveBaseTest : public ::testing::Test
{
protected:
    // The order matters: the map gives the layer its size, initBoat makes the boat that
    // changeBoatToParent then moves into the layer, and without a boat that last call does
    // nothing.
    MoveBaseTest()
    {
        GameManager::getInstance()->createMainMap(kData + "crossing.tmx");
        auto* scene = engine::Scene::create();
        layer = engine::Node::create();
        layer->setContentSize(TiledMapHelper::getInstance()->getMapSize());
        scene->addChild(layer);
        walker = TestWalker::create();
        walker->initBoat();
        layer->addChild(walker);
        walker->changeBoatToParent(layer);
        engine.runScene(scene);
    }

    // Runs before the members are destroyed, so the map goes while the engine still exists.
    ~MoveBaseTest() override { GameManager::destroy(); }

    // An end callback that counts its runs and records itself in the walker's events.
    engine::CallFunc* endCallback(int* runs)
    {
        TestWalker* target = walker;
        return engine::CallFunc::create([target, runs]() {
            ++*runs;
            target->events.push_back("end");
        });
    }

    void walkFor(float seconds) { engine.stepSeconds(seconds); }

    engine::TestEngine engine;
    engine::Node* layer = nullptr;
    TestWalker* walker = nullptr;
};

} // namespace

TEST_F(MoveBaseTest, CrossingsVisitTheLandingsInOrder)
{
    const std::string walkToLeftPort = "walk " + text(kLeftBank) + "-" + text(kLeftPort);
    const std::string walkToRightPort = "walk " + text(kRightBank) + "-" + text(kRightPort);
    const struct
    {
        const char* label;
        Vec2 start;
        Vec2 target;
        std::vector<std::string> events;
    } cases[] = {
        {"left bank to river", kLeftBank, kRiver,
         {walkToLeftPort, "river (176,48)", "walk (176,48)-(208,112)", "boat shown", "end"}},
        {"left bank to right bank", kLeftBank, kRightBank,
         {walkToLeftPort, "river (176,48)", "walk (176,48)-(208,48)", "boat shown", "land (240,48)",
          "boat hidden", "walk (240,48)-(336,80)", "end"}},
        {"right bank to river", kRightBank, kRiver,
         {walkToRightPort, "river (208,48)", "walk (208,48)-(208,112)", "boat shown", "end"}},
        {"right bank to left bank", kRightBank, kLeftBank,
         {walkToRightPort, "river (208,48)", "walk (208,48)-(176,48)", "boat shown", "land (144,48)",
          "boat hidden", "walk (144,48)-(48,48)", "end"}},
        {"river to left bank", kRiver, kLeftBank,
         {"walk (208,112)-(176,48)", "land (144,48)", "walk (144,48)-(48,48)", "end"}},
        {"river to right bank", kRiver, kRightBank,
         {"walk (208,112)-(208,48)", "land (240,48)", "walk (240,48)-(336,80)", "end"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        walker->setPosition(c.start);
        // Cleared for river starts as well, so the boat begins hidden and those cases log no boat
        // change. The route therefore follows from the start point and not from this flag.
        walker->setIsInRiver(false);
        // One frame lets update log the hiding of the last case's boat before the events are
        // cleared.
        engine.step();
        walker->events.clear();
        int runs = 0;
        ASSERT_TRUE(walker->findModelPath(c.start, c.target, endCallback(&runs)));
        walkFor(12.0f);
        EXPECT_EQ(walker->events, c.events);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(walker->getPosition(), c.target);
        EXPECT_FALSE(walker->isMoving());
        EXPECT_EQ(walker->isInRiver(), c.target == kRiver);
    }
}

TEST_F(MoveBaseTest, RequestsThatCannotStartMoveNothing)
{
    // In each case the first leg has no path. Crossing from the enclosed tile fails because even
    // the walk to its own bank's landing is blocked.
    const struct
    {
        const char* label;
        Vec2 start;
        Vec2 target;
    } cases[] = {
        {"bank to a block", kLeftBank, kBlock},
        {"block to the other bank", kBlock, kRightBank},
        {"block to block", kBlock, kBlock},
        {"unreachable tile of the same bank", kLeftBank, kEnclosed},
        {"crossing from an enclosed tile", kEnclosed, kRightBank},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        walker->setPosition(c.start);
        walker->events.clear();
        int runs = 0;
        engine::CallFunc* callback = endCallback(&runs);
        EXPECT_FALSE(walker->findModelPath(c.start, c.target, callback));
        // The callback is stored even when the request fails, but it is not run.
        EXPECT_EQ(walker->endFunc, callback);
        EXPECT_FALSE(walker->isMoving());
        walkFor(2.0f);
        EXPECT_TRUE(walker->events.empty());
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(walker->getPosition(), c.start);
    }
}

TEST_F(MoveBaseTest, WalkArrivesAfterLengthOverSpeed)
{
    // Three tiles along row 2 at 96 points per second: one second, 60 frames.
    walker->setPosition(kLeftBank);
    int runs = 0;
    ASSERT_TRUE(walker->findModelPath(kLeftBank, kLeftPort, endCallback(&runs)));
    EXPECT_TRUE(walker->isMoving());
    // 30 frames are half a second, 48 points from x 48, hence 96. The tolerance of 2 allows for
    // one frame's 1.6 points.
    engine.step(30);
    EXPECT_NEAR(walker->getPositionX(), 96.0f, 2.0f);
    EXPECT_EQ(walker->direction, MoveBase::DirectionRight);
    EXPECT_LT(walker->model->getScaleX(), 0.0f);
    // 58 frames so far, two short of the end; the next four carry the walk past frame 60.
    engine.step(28);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(walker->isMoving());
    engine.step(4);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(walker->getPosition(), kLeftPort);
    EXPECT_FALSE(walker->isMoving());

    // And back: facing smaller x again.
    ASSERT_TRUE(walker->findModelPath(kLeftPort, kLeftBank, nullptr));
    walkFor(1.5f);
    EXPECT_EQ(walker->getPosition(), kLeftBank);
    EXPECT_EQ(walker->direction, MoveBase::DirectionLeft);
    EXPECT_GT(walker->model->getScaleX(), 0.0f);
    EXPECT_EQ(runs, 1);
}

TEST_F(MoveBaseTest, NewTargetMidWalkReplacesTheOldOne)
{
    walker->setPosition(kLeftBank);
    int firstRuns = 0;
    int secondRuns = 0;
    engine::CallFunc* first = endCallback(&firstRuns);
    ASSERT_TRUE(walker->findModelPath(kLeftBank, kRightBank, first));
    engine.step(30);
    const Vec2 target(48, 16);
    engine::CallFunc* second = endCallback(&secondRuns);
    // The new request starts from where the walker is, about (96,48), and must also drop the legs
    // of the crossing that have not begun.
    ASSERT_TRUE(walker->findModelPath(walker->getPosition(), target, second));
    EXPECT_EQ(walker->endFunc, second);
    walkFor(6.0f);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(walker->getPosition(), target);
    EXPECT_EQ(walker->events.back(), "end");
}

TEST_F(MoveBaseTest, StoppedWalkStaysWhereItStopped)
{
    walker->setPosition(kLeftBank);
    int runs = 0;
    ASSERT_TRUE(walker->findModelPath(kLeftBank, kLeftPort, endCallback(&runs)));
    engine.step(20);
    walker->stopActionByTag(MoveBase::kTagWalk);
    const Vec2 stoppedAt = walker->getPosition();
    // Stopping the action skips the step that clears moving, yet isMoving has to answer false, or
    // the walker would count as busy for good.
    EXPECT_FALSE(walker->isMoving());
    EXPECT_TRUE(walker->canBreakMoving());
    walkFor(2.0f);
    EXPECT_EQ(walker->getPosition(), stoppedAt);
    EXPECT_EQ(runs, 0);
}

TEST_F(MoveBaseTest, UnbreakableOnlyWhileMoving)
{
    walker->setPosition(kLeftBank);
    walker->unbreakable = true;
    EXPECT_TRUE(walker->canBreakMoving());
    ASSERT_TRUE(walker->findModelPath(kLeftBank, kLeftPort, nullptr));
    EXPECT_FALSE(walker->canBreakMoving());
    walker->unbreakable = false;
    EXPECT_TRUE(walker->canBreakMoving());
}

TEST_F(MoveBaseTest, BrokenLaterLegEndsTheChainInTheBoat)
{
    // The river cut in two by a wall: the far boat place cannot be reached.
    GameManager::destroy();
    GameManager::getInstance()->createMainMap(kData + "split_river.tmx");
    walker->setPosition(kLeftBank);
    int runs = 0;
    // True says only that the first leg has started. The leg to (208,48) fails later, after the
    // jump into the boat, so neither a further walk nor "end" is logged.
    ASSERT_TRUE(walker->findModelPath(kLeftBank, Vec2(336, 80), endCallback(&runs)));
    walkFor(8.0f);
    const std::vector<std::string> expected = {"walk (48,48)-(144,48)", "river (176,48)", "boat shown"};
    EXPECT_EQ(walker->events, expected);
    EXPECT_EQ(walker->getPosition(), kLeftBoat);
    EXPECT_TRUE(walker->isInRiver());
    EXPECT_FALSE(walker->isMoving());
    EXPECT_EQ(runs, 0);
}

TEST_F(MoveBaseTest, CancelledLegsLetTheJumpLand)
{
    walker->setPosition(kLeftBank);
    int runs = 0;
    ASSERT_TRUE(walker->findModelPath(kLeftBank, kRightBank, endCallback(&runs)));
    while (walker->events.size() < 2)
        engine.step();
    ASSERT_EQ(walker->events.back(), "river (176,48)");
    ASSERT_TRUE(walker->isMoving());
    walker->cancelChainedLegs();
    walkFor(3.0f);
    EXPECT_EQ(walker->getPosition(), kLeftBoat);
    EXPECT_TRUE(walker->isInRiver());
    EXPECT_TRUE(walker->boat->isVisible());
    EXPECT_EQ(walker->events.size(), 3u);
    EXPECT_EQ(runs, 0);
}

TEST_F(MoveBaseTest, DepthFollowsHeightAndTheBoatIsDrawnAbove)
{
    layer->setContentSize(engine::Size(1363, 768));
    const struct
    {
        const char* label;
        float y;
        // Depth is the distance below the layer's top, cut to whole points, times 10: 768 - 100 =
        // 668 gives 6680, while 0.5 is cut to 0 before it is multiplied, not after.
        int z;
    } cases[] = {
        {"y 100", 100.0f, 6680},
        {"half a point below the top truncates", 767.5f, 0},
        {"at the top", 768.0f, 0},
        {"one point below the top", 767.0f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        walker->setPosition(400, c.y);
        walker->updateLocalZorder(0.0f);
        EXPECT_EQ(walker->getLocalZOrder(), c.z);
    }

    walker->setPosition(200, 300);
    walker->setIsInRiver(true);
    engine.step();
    ASSERT_TRUE(walker->boat);
    EXPECT_TRUE(walker->boat->isVisible());
    // Depths go in steps of 10, so 9 puts the boat above its walker but behind one standing a
    // whole point lower.
    EXPECT_EQ(walker->boat->getLocalZOrder(), walker->getLocalZOrder() + 9);
    EXPECT_EQ(walker->boat->getPosition(), Vec2(200, 300));

    walker->setVisible(false);
    engine.step();
    EXPECT_FALSE(walker->boat->isVisible());
    walker->setVisible(true);
    walker->setIsInRiver(false);
    engine.step();
    EXPECT_FALSE(walker->boat->isVisible());
}

TEST_F(MoveBaseTest, FacingAppliesItsSignOnEveryCall)
{
    ASSERT_TRUE(walker->boat);
    walker->model->setScaleX(2.0f);
    walker->changeDirection(MoveBase::DirectionRight);
    // A repeated call must leave the mirrored scale of -2 alone; flipping the sign each time would
    // turn the model back.
    walker->changeDirection(MoveBase::DirectionRight);
    EXPECT_EQ(walker->model->getScaleX(), -2.0f);
    EXPECT_EQ(walker->boat->getScaleX(), -1.0f);

    // A show animation leaves the boat at a positive scale while facing larger x: the next call mirrors it.
    walker->boat->setScaleX(1.0f);
    walker->changeDirection(MoveBase::DirectionRight);
    EXPECT_EQ(walker->boat->getScaleX(), -1.0f);
    EXPECT_EQ(walker->model->getScaleX(), -2.0f);

    walker->changeDirection(MoveBase::DirectionLeft);
    EXPECT_EQ(walker->model->getScaleX(), 2.0f);
    EXPECT_EQ(walker->boat->getScaleX(), 1.0f);
    EXPECT_EQ(walker->direction, MoveBase::DirectionLeft);

    // A vertical stretch has no x change and keeps the last facing, here left.
    walker->changeDirection(Vec2(5, 0), Vec2(5, 9));
    EXPECT_EQ(walker->direction, MoveBase::DirectionLeft);
    walker->changeDirection(Vec2(5, 0), Vec2(6, 0));
    EXPECT_EQ(walker->direction, MoveBase::DirectionRight);
}

TEST_F(MoveBaseTest, EnteringOnTheRiverPutsTheWalkerInItsBoat)
{
    walker->setPosition(kRiver);
    walker->onEnterCheck();
    EXPECT_TRUE(walker->isInRiver());
    ASSERT_TRUE(walker->boat);
    EXPECT_TRUE(walker->boat->isVisible());
    EXPECT_EQ(walker->boat->getPosition(), kRiver);

    // Cleared by hand so that this asks just one thing: whether a bank point is wrongly taken for
    // river.
    walker->setIsInRiver(false);
    walker->setPosition(kLeftBank);
    walker->onEnterCheck();
    EXPECT_FALSE(walker->isInRiver());

    // With no map there is no river tile to find, so the same point as before leaves the flag
    // unset.
    GameManager::getInstance()->destroyMainMap();
    walker->setPosition(kRiver);
    walker->onEnterCheck();
    EXPECT_FALSE(walker->isInRiver());
}

// Stands outside the fixture because the fixture's constructor gives the walker a boat.
TEST(MoveBaseNoBoat, BoatStepsDoNothingWithoutABoat)
{
    engine::TestEngine engine;
    TestWalker* walker = TestWalker::create();
    engine::Node* parent = engine::Node::create();
    walker->changeBoatToParent(parent);
    walker->setIsInRiver(true);
    walker->updateBoatPos(0.0f);
    walker->changeDirection(MoveBase::DirectionRight);
    EXPECT_FALSE(walker->boat);
    EXPECT_EQ(walker->model->getScaleX(), -1.0f);
}
