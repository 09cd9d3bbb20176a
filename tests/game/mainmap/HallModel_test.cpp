/*
 * Plays the friends' behaviour on a virtual clock. A typical test records a friend's point, state,
 * event and elapsed time in the shared managers, creates the friend from that record, shows the
 * scene and steps time until the result can be read. The record has to precede creation, and
 * showing the scene sets the friends going. Tests of single movements use createToHide instead and
 * drive the friend by direct calls. The managers and the skeleton cache outlive a test object, so
 * the fixture empties them in a fixed order.
 */
#include "game/mainmap/HallModel.h"

#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/GameManager.h"
#include "game/core/TiledMapHelper.h"
#include "game/mainmap/ModelManager.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

const char* const kMainMap = "game/p101_main/main.tmx";

// Depends on the map that the fixture's constructor loads, so it cannot be used for static test
// data.
Vec2 npcPoint(const std::string& name)
{
    return TiledMapHelper::getInstance()->getNpcPoint(name);
}

// Ports are looked up as tiles, so the result has to be converted to the map positions that
// friends move in.
Vec2 portPoint(const char* name)
{
    TiledMapHelper* map = TiledMapHelper::getInstance();
    return map->positionForTileCoord(map->getPortTile(name));
}

// Records what the friends say to each other, and how the addressed friend looks as each message arrives.
struct TalkRecord
{
    int messages = 0;
    // Closing messages are counted apart from spoken ones, so a test can wait for the end of a
    // chat and check that it came once.
    int ends = 0;
    int echoesMissed = 0;
    // Starts as no one, so finding a friend here later proves that a message named it.
    int partner = ModelNameNone;
};

class HallModelTest : public ::testing::Test
{
protected:
    HallModelTest()
    {
        // canClick keeps each friend's last tap for the whole run, while every test engine restarts the
        // clock: start each test later than any earlier one so that its first tap is not debounced.
        static int s_testsStarted = 0;
        // The first test starts 100000 later and the second 200000 later, so starts stay in rising
        // order as long as a single test spans less than one such step.
        engine::Clock::advanceVirtual(1.0e5 * ++s_testsStarted);
        // The map must be loaded before the layer is sized from it below.
        GameManager::getInstance()->createMainMap(kMainMap);
        scene = engine::Scene::create();
        layer = engine::Node::create();
        layer->setContentSize(TiledMapHelper::getInstance()->getMapSize());
        scene->addChild(layer);
    }

    ~HallModelTest() override
    {
        // The listener's callback captures this fixture and a friend, so it has to go before
        // either of them does.
        if (m_talkListener)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_talkListener);
        // Switching to an empty scene and stepping once takes the friends off stage while both
        // managers still exist. A friend that leaves writes its elapsed time to ModelManager, so
        // destroying the managers first would break this.
        engine.runScene(engine::Scene::create());
        engine.step();
        GameManager::destroy();
        ModelManager::destroy();
        // The friends' skeletons were built on the shared cache; later tests expect it empty.
        engine::AutoreleasePool::getInstance().drain();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }

    // Records a friend's state as ModelManager keeps it across visits, and the point it holds.
    static void record(ModelName name, const char* point, ModelState state, ModelEvent event, float seconds)
    {
        GameManager::getInstance()->fillPoint(name, point);
        ModelManager* manager = ModelManager::getInstance();
        manager->modelStates[name] = state;
        manager->modelEvents[name] = event;
        // The seconds are time already spent in the event. A friend created afterwards continues
        // from them, so a rest recorded at 25 goes on at 25 instead of starting over.
        manager->modelEventTimes[name] = seconds;
    }

    // Adds to a layer that is not on stage until show is called, so several friends can be set up
    // first and then start together. Passes on the null that create gives for a name that is not a
    // friend.
    HallModel* addFriend(ModelName name)
    {
        HallModel* model = HallModel::create(name);
        if (model)
            layer->addChild(model);
        return model;
    }

    void show() { engine.runScene(scene); }

    // Shown at once, as hide and seek adds its friends to a running scene.
    HallModel* addHidingFriend(ModelName name)
    {
        HallModel* model = HallModel::createToHide(name);
        if (!model)
            return nullptr;
        layer->addChild(model);
        show();
        return model;
    }

    // Call this at most once per test, because only one listener is kept for removal. The partner
    // must stay alive while messages can arrive, as the callback reads it each time.
    void listenToTalk(HallModel* partner)
    {
        m_talkListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "talkingNotifi", [this, partner](engine::EventCustom* event) {
                const auto* data = static_cast<const TalkingData*>(event->getUserData());
                talk.partner = data->partner;
                // A closing message asks for no echo, so it is counted and left before the
                // animation check.
                if (data->end)
                {
                    ++talk.ends;
                    return;
                }
                ++talk.messages;
                // The partner is judged only once it has stopped to listen, because until then it
                // is still finishing its own little scene. The comparison runs inside the
                // callback, so the partner must have taken up the animation by the time this
                // listener is called.
                if (partner->getRunningEvent() == ModelEventStop &&
                    partner->getModel()->getPlayingAnimationName(0) != data->animation)
                    ++talk.echoesMissed;
            });
    }

    // Gives a point to tap. Friends move, so it has to be computed right before each tap. A box at
    // (100, 200) sized 40 by 60 gives (120, 230).
    static Vec2 middleInWorld(HallModel* model)
    {
        const engine::Rect box = model->getContentRectInWorld();
        return Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    }

    engine::TestEngine engine;
    engine::Scene* scene = nullptr;
    engine::Node* layer = nullptr;
    TalkRecord talk;

private:
    engine::EventListenerCustom* m_talkListener = nullptr;
};

// A seed whose first draw of randomInt(1, 100) is draw.
uint32_t seedDrawing(int draw)
{
    // Tries seeds in order and draws once from each. The successful draw is already used up on
    // return, so the caller has to seed again with the result. The search starts at 1, which
    // leaves 0 free to mean that no seed was found.
    for (uint32_t seed = 1; seed < 100000; ++seed)
    {
        engine::Random::seedEngine(seed);
        if (engine::Random::randomInt(1, 100) == draw)
            return seed;
    }
    return 0;
}

} // namespace

TEST_F(HallModelTest, NextStateTalksOnlyForDrawsFrom41To75)
{
    HallModel* model = HallModel::createToHide(ModelNameBoy);
    ASSERT_NE(model, nullptr);
    const struct
    {
        // The draws sit on both sides of each limit, 40 and 41, then 75 and 76, plus the two ends
        // of the range. Talking therefore takes 35 of the 100 possible draws.
        int draw;
        ModelState expected;
    } cases[] = {
        {1, ModelStateIdle}, {40, ModelStateIdle}, {41, ModelStateTalk},
        {75, ModelStateTalk}, {76, ModelStateIdle}, {100, ModelStateIdle},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.draw);
        const uint32_t seed = seedDrawing(c.draw);
        ASSERT_NE(seed, 0u);
        // seedDrawing has already consumed the wanted number, so the generator is set back for
        // createNextState to draw it first.
        engine::Random::seedEngine(seed);
        EXPECT_EQ(model->createNextState(), c.expected);
    }
}

TEST_F(HallModelTest, RejectsANameThatIsNotAFriend)
{
    // Velli has a model name too, but it is not among those that create accepts.
    EXPECT_EQ(HallModel::create(ModelNameVelli), nullptr);
    EXPECT_EQ(HallModel::create(ModelNameNone), nullptr);
}

TEST_F(HallModelTest, StandsOnItsRecordedPointOrTakesAFreeOne)
{
    GameManager::getInstance()->fillPoint(ModelNameDragon, "idle21");
    // Created before the second friend, with its point already held, so the free point chosen next
    // must differ from idle21.
    HallModel* recorded = addFriend(ModelNameDragon);
    HallModel* placed = addFriend(ModelNameAlien);
    ASSERT_NE(recorded, nullptr);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(recorded->getPointName(), "idle21");
    EXPECT_EQ(recorded->getPosition(), npcPoint("idle21"));
    // The choice among free points is not fixed, so only the prefix is checked here, and the exact
    // point is compared with the manager's entry below.
    EXPECT_EQ(placed->getPointName().compare(0, 4, "idle"), 0);
    EXPECT_NE(placed->getPointName(), "idle21");
    EXPECT_EQ(GameManager::getInstance()->getModelCurrentPoint(ModelNameAlien), placed->getPointName());
    EXPECT_EQ(placed->getPosition(), npcPoint(placed->getPointName()));
}

TEST_F(HallModelTest, WalksToAFreeRestingPointRestsAndMovesOn)
{
    record(ModelNameBoy, "idle11", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* model = addFriend(ModelNameBoy);
    ASSERT_NE(model, nullptr);
    show();
    // Drops whatever show started, so that the walk below comes from the two explicit calls alone.
    model->stopAllActions();

    // changeState sets what the friend wants to do and nextEvent then starts acting on it, so the
    // order matters.
    model->changeState(ModelStateIdle);
    model->nextEvent();
    const std::string target = model->getPointName();
    EXPECT_NE(target, "idle11");
    // The new point is claimed when the walk starts rather than on arrival, which keeps other
    // friends from choosing it meanwhile.
    EXPECT_EQ(GameManager::getInstance()->getModelCurrentPoint(ModelNameBoy), target);
    EXPECT_EQ(model->getRunningEvent(), ModelEventWalk);
    EXPECT_EQ(ModelManager::getInstance()->modelStates[ModelNameBoy], ModelStateIdle);
    EXPECT_TRUE(model->isMoving());
    EXPECT_EQ(model->getMoveSpeed(), 100.0f);

    // Walks for at most 40 seconds and leaves the loop early on arrival. If the limit runs out,
    // the assertion below reports it.
    for (int second = 0; second < 40 && model->getRunningEvent() == ModelEventWalk; ++second)
        engine.stepSeconds(1.0f);
    ASSERT_EQ(model->getRunningEvent(), ModelEventIdle);
    EXPECT_EQ(ModelManager::getInstance()->modelEvents[ModelNameBoy], ModelEventIdle);
    EXPECT_LT(model->getPosition().distance(npcPoint(target)), 1.0f);
    // The length of a rest varies from 40 up to, but not including, 70 seconds, so only the range
    // can be checked.
    EXPECT_GE(model->getEventDuration(), 40.0f);
    EXPECT_LT(model->getEventDuration(), 70.0f);

    const float arrived = model->getEventLastTime();
    engine.stepSeconds(10.0f);
    EXPECT_NEAR(model->getEventLastTime() - arrived, 10.0f, 0.05f);

    // The rest ends with the little scene running when its time is up (none lasts 3 s).
    const float duration = model->getEventDuration();
    float rested = model->getEventLastTime();
    // At 60 frames a second this allows 80 seconds, more than the longest rest plus its last
    // little scene.
    for (int frame = 0; frame < 80 * 60 && model->getRunningEvent() == ModelEventIdle; ++frame)
    {
        // Sampled before each frame, so once the event changes it still holds the last time seen
        // during the rest. For a duration of 50 it must end between 50 and 53.
        rested = model->getEventLastTime();
        engine.step();
    }
    EXPECT_NE(model->getRunningEvent(), ModelEventIdle);
    EXPECT_GE(rested, duration);
    EXPECT_LT(rested, duration + 3.0f);
}

TEST_F(HallModelTest, ChatsBesideARestingFriendWhoEchoesEachTalk)
{
    record(ModelNameVampire, "idle31", ModelStateIdle, ModelEventIdle, 0.0f);
    record(ModelNameBoy, "idle11", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* partner = addFriend(ModelNameVampire);
    HallModel* talker = addFriend(ModelNameBoy);
    ASSERT_NE(partner, nullptr);
    ASSERT_NE(talker, nullptr);
    show();
    ModelManager::getInstance()->modelStates[ModelNameBoy] = ModelStateWalk;
    listenToTalk(partner);

    talker->stopAllActions();
    talker->changeState(ModelStateTalk);
    talker->nextEvent();
    // The talker takes the point next to its partner: idle31 is held by the vampire, so it goes to
    // idle32.
    EXPECT_EQ(talker->getPointName(), "idle32");
    for (int second = 0; second < 40 && talker->getRunningEvent() == ModelEventWalk; ++second)
        engine.stepSeconds(1.0f);
    ASSERT_EQ(talker->getRunningEvent(), ModelEventTalk);
    EXPECT_EQ(talker->getTalkPartner(), ModelNameVampire);
    EXPECT_EQ(talker->direction, MoveBase::DirectionLeft);
    // A friend facing left has a positive horizontal scale and one facing right a negative one, so
    // the facing and the mirroring must change together.
    EXPECT_GT(talker->getModel()->getScaleX(), 0.0f);
    EXPECT_GT(talk.messages, 0);
    EXPECT_EQ(talk.partner, ModelNameVampire);

    // The partner finishes its little scene (a stroll is at most 5 s), then stands facing the talker.
    engine.stepSeconds(6.0f);
    EXPECT_EQ(partner->getRunningEvent(), ModelEventStop);
    EXPECT_EQ(partner->direction, MoveBase::DirectionRight);
    EXPECT_LT(partner->getModel()->getScaleX(), 0.0f);

    // Goes frame by frame rather than by seconds, so the checks below see both friends right after
    // the chat closes and before they have moved far on.
    for (int frame = 0; frame < 45 * 60 && talk.ends == 0; ++frame)
        engine.step();
    EXPECT_EQ(talk.ends, 1);
    EXPECT_EQ(talk.echoesMissed, 0);
    EXPECT_NE(talker->getRunningEvent(), ModelEventTalk);
    // The closing message has to release the partner as well, or it would go on standing there
    // after the talker has left.
    EXPECT_NE(partner->getRunningEvent(), ModelEventStop);
}

TEST_F(HallModelTest, TalkWithoutRestingFriendMovesOnAtOnce)
{
    record(ModelNameBoy, "idle11", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* model = addFriend(ModelNameBoy);
    ASSERT_NE(model, nullptr);
    show();
    model->stopAllActions();
    // The only friend at rest is itself.
    model->changeState(ModelStateTalk);
    model->nextEvent();
    // With no one to talk to, the friend turns to something else, and which one is not fixed. What
    // must hold is that its own point and the manager's entry agree.
    EXPECT_EQ(model->getPointName(), GameManager::getInstance()->getModelCurrentPoint(ModelNameBoy));
    EXPECT_FALSE(model->canTalk());
    EXPECT_EQ(model->getTalkPartner(), ModelNameNone);
}

TEST_F(HallModelTest, ComingBackResumesTheRestWithItsElapsedTime)
{
    record(ModelNameWolf, "idle41", ModelStateIdle, ModelEventIdle, 25.0f);
    HallModel* model = addFriend(ModelNameWolf);
    ASSERT_NE(model, nullptr);
    show();
    EXPECT_EQ(model->getRunningEvent(), ModelEventIdle);
    EXPECT_EQ(model->getModelState(), ModelStateIdle);
    EXPECT_NEAR(model->getEventLastTime(), 25.0f, 0.05f);
    EXPECT_GE(model->getEventDuration(), 40.0f);
    EXPECT_LT(model->getEventDuration(), 70.0f);

    // Leaving keeps the clock for the next visit.
    engine.stepSeconds(5.0f);
    // Leaving the layer is what saves the time: 25 recorded plus 5 stepped gives about 30, with a
    // little room for frame rounding.
    layer->removeChild(model);
    engine.step();
    EXPECT_NEAR(ModelManager::getInstance()->modelEventTimes[ModelNameWolf], 30.0f, 0.1f);
}

TEST_F(HallModelTest, TalkerReloadingFirstStillStopsItsPartner)
{
    record(ModelNameBoy, "idle32", ModelStateTalk, ModelEventTalk, 10.0f);
    record(ModelNameVampire, "idle31", ModelStateIdle, ModelEventIdle, 10.0f);
    // The talker is deliberately added before its partner, so its chat resumes when the other
    // friend may not be ready to hear it.
    HallModel* talker = addFriend(ModelNameBoy);
    HallModel* partner = addFriend(ModelNameVampire);
    ASSERT_NE(talker, nullptr);
    ASSERT_NE(partner, nullptr);
    show();
    EXPECT_EQ(talker->getRunningEvent(), ModelEventTalk);
    // The partner was recorded as resting, so its stop can only come from the resumed chat.
    EXPECT_EQ(partner->getRunningEvent(), ModelEventStop);
    EXPECT_EQ(partner->getPosition(), npcPoint("idle31"));
    // The partner goes back to its rest once the chat is over.
    engine.stepSeconds(31.0f);
    EXPECT_EQ(partner->getRunningEvent(), ModelEventIdle);
}

TEST_F(HallModelTest, LegsTurnTheFriendOnlyBeyond15Points)
{
    HallModel* model = addHidingFriend(ModelNameZombie);
    ASSERT_NE(model, nullptr);
    const struct
    {
        const char* label;
        float toX;
        MoveBase::Direction expected;
    } cases[] = {
        {"+10 keeps the facing", 110.0f, MoveBase::DirectionLeft},
        {"+15 keeps the facing", 115.0f, MoveBase::DirectionLeft},
        {"+20 turns right", 120.0f, MoveBase::DirectionRight},
        {"-10 keeps the facing", 90.0f, MoveBase::DirectionLeft},
        {"-20 turns left", 80.0f, MoveBase::DirectionLeft},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        model->changeDirection(MoveBase::DirectionLeft);
        model->setPosition(Vec2(100, 300));
        // For targets to the left the friend first faces right, so that a wrongly made or missing
        // turn shows. The facing before the move is then read for comparison.
        if (c.toX < 100.0f)
            model->changeDirection(MoveBase::DirectionRight);
        const MoveBase::Direction before = model->direction;
        model->moveWithEndFunc({Vec2(100, 300), Vec2(c.toX, 300)}, nullptr);
        EXPECT_EQ(model->getMoveSpeed(), 300.0f);
        // At speed 300 the longest leg, 20 points, takes about 0.07 seconds, so half a second is
        // ample.
        engine.stepSeconds(0.5f);
        EXPECT_EQ(model->getPosition(), Vec2(c.toX, 300));
        // The limit itself does not turn the friend: 115 - 100 = 15 keeps the facing while 20
        // changes it. The table's direction counts only for legs that turn, otherwise the earlier
        // facing is expected.
        const bool turns = c.toX - 100.0f > 15.0f || c.toX - 100.0f < -15.0f;
        EXPECT_EQ(model->direction, turns ? c.expected : before);
    }
}

TEST_F(HallModelTest, TapsOnARestingFriendCheerAndResumeItsStroll)
{
    record(ModelNameBoy, "idle11", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* model = addFriend(ModelNameBoy);
    ASSERT_NE(model, nullptr);
    show();
    // Draw little scenes until one is a stroll.
    for (int tries = 0; tries < 50 && model->getModel()->getPlayingAnimationName(0) != "aniWalk"; ++tries)
    {
        model->stopAllActions();
        model->idle();
    }
    ASSERT_EQ(model->getModel()->getPlayingAnimationName(0), "aniWalk");
    // Lets the stroll get under way, so that the tap interrupts a movement in progress.
    engine.stepSeconds(0.2f);

    // A claimed tap raises this counter, so it is put back to zero to make the claim visible.
    GameManager::getInstance()->touchClaimCount = 0;
    engine.tap(middleInWorld(model));
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1);
    EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniHappy");
    const Vec2 paused = model->getPosition();
    // The cheer is still going after 0.5 seconds and over after 1.1, so the position is compared
    // once within it and the stroll is checked once it has ended.
    engine.stepSeconds(0.5f);
    EXPECT_EQ(model->getPosition(), paused);

    engine.stepSeconds(0.6f);
    EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniWalk");
    engine.stepSeconds(0.2f);
    EXPECT_NE(model->getPosition(), paused);
}

TEST_F(HallModelTest, TapsOnAWalkingFriendResumeItsWalkOrItsBoat)
{
    // Every resting point but the far idle42 is held, so the walk outlasts both taps.
    const char* const held[] = {"idle11", "idle12", "idle21", "idle22", "idle31", "idle32", "idle41"};
    // The model name serves as the index into the list, so the friends have to be numbered from 0
    // and without gaps, at most seven of them.
    for (int friendNo = ModelNameBoy; friendNo <= ModelNameZombie; ++friendNo)
        GameManager::getInstance()->fillPoint(static_cast<ModelName>(friendNo), held[friendNo]);
    ModelManager::getInstance()->modelStates[ModelNameWolf] = ModelStateIdle;
    ModelManager::getInstance()->modelEvents[ModelNameWolf] = ModelEventWalk;
    HallModel* model = addFriend(ModelNameWolf);
    ASSERT_NE(model, nullptr);
    show();
    ASSERT_EQ(model->getRunningEvent(), ModelEventWalk);
    // Confirms the setup: if the friend had another target, the walk could end before the second
    // tap.
    ASSERT_EQ(model->getPointName(), "idle42");

    const struct
    {
        const char* label;
        bool isInRiver;
        const char* resumed;
    } cases[] = {
        {"on land", false, "aniWalk"},
        {"on the water", true, "aniBoat"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The flag is set directly, without bringing the friend to water, because it alone decides
        // which animation follows the cheer.
        model->setIsInRiver(c.isInRiver);
        GameManager::getInstance()->touchClaimCount = 0;
        engine.tap(middleInWorld(model));
        EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniHappy");
        const Vec2 paused = model->getPosition();
        engine.stepSeconds(0.5f);
        EXPECT_EQ(model->getPosition(), paused);
        // Brings the wait to 1.1 seconds, which ends the cheer and also passes the 1000 ms in
        // which the next case's tap would be ignored.
        engine.stepSeconds(0.6f);
        EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), c.resumed);
        EXPECT_EQ(model->getRunningEvent(), ModelEventWalk);
    }
}

TEST_F(HallModelTest, TapsAreClaimedOnceAndDebouncedFor1000Ms)
{
    record(ModelNameDragon, "idle11", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* model = addFriend(ModelNameDragon);
    ASSERT_NE(model, nullptr);
    show();
    GameManager* manager = GameManager::getInstance();

    // Another handler took this touch first.
    manager->touchClaimCount = 1;
    engine.tap(middleInWorld(model));
    EXPECT_EQ(manager->touchClaimCount, 1);

    manager->touchClaimCount = 0;
    engine.tap(middleInWorld(model));
    // This tap follows the refused one at once and is still accepted, so a touch that another
    // handler took does not start the waiting time.
    EXPECT_EQ(manager->touchClaimCount, 1);

    manager->touchClaimCount = 0;
    engine.stepSeconds(0.9f);
    engine.tap(middleInWorld(model));
    // At 0.9 seconds after the accepted tap the friend still ignores touches and leaves the
    // counter alone.
    EXPECT_EQ(manager->touchClaimCount, 0);

    engine.stepSeconds(0.2f);
    engine.tap(middleInWorld(model));
    // Now 1.1 seconds have passed since the accepted tap but only 0.2 since the ignored one, so an
    // ignored tap must not restart the waiting time.
    EXPECT_EQ(manager->touchClaimCount, 1);
}

TEST_F(HallModelTest, TappingAChattingFriendDoesNothing)
{
    record(ModelNamePrimitive, "idle32", ModelStateTalk, ModelEventTalk, 0.0f);
    record(ModelNameVampire, "idle31", ModelStateIdle, ModelEventIdle, 0.0f);
    HallModel* talker = addFriend(ModelNamePrimitive);
    ASSERT_NE(addFriend(ModelNameVampire), nullptr);
    ASSERT_NE(talker, nullptr);
    show();
    ASSERT_EQ(talker->getRunningEvent(), ModelEventTalk);
    const std::string talking = talker->getModel()->getPlayingAnimationName(0);
    GameManager::getInstance()->touchClaimCount = 0;
    engine.tap(middleInWorld(talker));
    // The touch is still claimed although nothing visible happens, so handlers that look at the
    // counter leave it alone.
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1);
    EXPECT_EQ(talker->getModel()->getPlayingAnimationName(0), talking);
}

TEST_F(HallModelTest, FollowsFromWhereItStandsWhenTheStartIsNear)
{
    HallModel* model = addHidingFriend(ModelNameAlien);
    ASSERT_NE(model, nullptr);
    const Vec2 start(200, 300);
    // The squared distances are 0, 9, 3 * 3 + 1 * 1 = 10, and 16. The first three count as already
    // being there, so the limit lies between 10 and 16.
    const struct
    {
        const char* label;
        Vec2 first;
        bool goesToStart;
    } cases[] = {
        {"at its position", start, false},
        {"3 points off (squared 9)", start + Vec2(3, 0), false},
        {"sqrt(10) off", start + Vec2(3, 1), false},
        {"4 points off", start + Vec2(4, 0), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        model->stopAllActions();
        model->setPosition(start);
        // The trail needs its first point before setFollowNo, which uses it to decide whether the
        // friend has to walk to the start.
        model->addFollowPath(c.first);
        model->setFollowNo(1);
        EXPECT_EQ(model->isGoingToStart(), c.goesToStart);
        engine.stepSeconds(0.5f);
        EXPECT_FALSE(model->isGoingToStart());
    }
}

TEST_F(HallModelTest, FollowModeStepsDropsRepeatsAndRests)
{
    HallModel* model = addHidingFriend(ModelNameAlien);
    ASSERT_NE(model, nullptr);
    const Vec2 start(200, 300);
    model->setPosition(start);
    model->addFollowPath(start);
    model->setFollowNo(2);

    // Repeats the friend's own position. It must be dropped rather than cost a frame, which is why
    // the single step below already reaches the point 5 to the right.
    model->addFollowPath(start);
    model->addFollowPath(start + Vec2(5, 0));
    engine.step();
    EXPECT_EQ(model->getPosition(), start + Vec2(5, 0));
    EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniWalk");
    EXPECT_EQ(model->direction, MoveBase::DirectionRight);

    // Velli stands still: the trail repeats the friend's own position.
    for (int frame = 0; frame < 2; ++frame)
    {
        model->addFollowPath(model->getPosition());
        engine.step();
    }
    EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniWalk");
    for (int frame = 0; frame < 2; ++frame)
    {
        model->addFollowPath(model->getPosition());
        engine.step();
    }
    EXPECT_EQ(model->getModel()->getPlayingAnimationName(0), "aniIdle");
}

TEST_F(HallModelTest, FollowModeJumpsIntoTheRiverAtTheLanding)
{
    HallModel* model = addHidingFriend(ModelNameAlien);
    ASSERT_NE(model, nullptr);
    const Vec2 bank = portPoint("leftport1");
    const Vec2 boat = portPoint("leftboat1");
    model->setPosition(bank);
    model->addFollowPath(bank);
    model->setFollowNo(1);
    // The trail passes 8 points above the landing, not through it. The friend must still recognise
    // the landing and finish exactly on it, as checked below.
    model->addFollowPath(boat + Vec2(0, 8));
    engine.step();
    // One step starts the jump, which takes time, so the friend counts as moving until it lands
    // within the next 0.6 seconds.
    EXPECT_TRUE(model->isMoving());
    engine.stepSeconds(0.6f);
    EXPECT_EQ(model->getPosition(), boat);
    EXPECT_TRUE(model->isInRiver());
}

TEST_F(HallModelTest, PeekRunsOnlyForKnownTypes)
{
    HallModel* model = addHidingFriend(ModelNameZombie);
    ASSERT_NE(model, nullptr);
    const Vec2 start(300, 300);
    const struct
    {
        int type;
        bool runs;
        // Types 1 and 5 lift the friend by 50, while 2 and 4 run without changing its height. For
        // 0 and 7 no action starts at all.
        float riseAfterHalfSecond;
    } cases[] = {
        {0, false, 0.0f}, {1, true, 50.0f}, {2, true, 0.0f}, {4, true, 0.0f}, {5, true, 50.0f}, {7, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        model->stopAllActions();
        model->setPosition(start);
        // Rotation is put back along with the position, so that a case does not begin from the
        // pose the previous one left.
        model->setRotation(0.0f);
        model->playHideAni(c.type);
        EXPECT_EQ(model->getNumberOfRunningActions() > 0, c.runs);
        // Slightly more than half a second, so the rise has been completed when the height is
        // read.
        engine.stepSeconds(0.55f);
        EXPECT_NEAR(model->getPositionY() - start.y, c.riseAfterHalfSecond, 0.5f);
    }
}
