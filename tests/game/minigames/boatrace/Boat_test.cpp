/*
 * Drives one boat through speed changes, power-ups, lane changes, water animations and passenger
 * cheers. The fixture puts the boat on a course node in a running scene, at rest in lane 2. Tests
 * then move time in two ways: calling update directly advances speed and item times by one frame,
 * while run steps the whole engine so that actions and animations play. Sounds are checked through
 * the audio id kept for a key, which changes when the sound is played again.
 */
#include "game/minigames/boatrace/Boat.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Animation.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The power-up tests count 600 of these frames as ten seconds, so one frame is 1/60 second.
constexpr float kDt = engine::TestEngine::kFrameDt;

class BoatTest : public ::testing::Test
{
protected:
    BoatTest()
    {
        // VKUtils and the sound table are shared by the whole process. They are reset here and
        // again in the destructor, so that neither an earlier nor a later test sees this one's
        // state.
        VKUtils::resetForTests();
        Common::sound.reset();
        engine::Scene* scene = engine::Scene::create();
        m_course = engine::Node::create();
        scene->addChild(m_course);
        m_engine.runScene(scene);
        m_boat = Boat::create();
        // The boat has to stand at the height of lane 2 before the first lane change, since the
        // tests measure the travel from there.
        m_boat->setPosition(0.0f, Boat::laneY(2));
        m_course->addChild(m_boat);
    }
    ~BoatTest() override
    {
        Common::sound.reset();
        VKUtils::resetForTests();
    }

    // Frames with the scene's forward move, so that lane changes are seen against a moving x.
    void run(int frames, float step = 0.0f)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The step is added before the frame runs, as the scene would do it. A lane change
            // that wrote x as well would undo it, and the x check in the two-lane test would fail.
            m_boat->setPositionX(m_boat->getPositionX() + step);
            m_engine.step();
        }
    }
    void moveTo(int lane)
    {
        m_boat->changeWaterLine(lane);
        // Thirty frames cover 400 points at 800 per second, enough for the longest change of 300
        // points. An ASSERT here leaves only this helper, and the calling test goes on.
        run(30);
        ASSERT_EQ(m_boat->getCurrentLine(), lane);
        ASSERT_FALSE(m_boat->isChangingLine());
    }
    // The id is -1 until the key has been played. Comparing two readings therefore shows whether a
    // sound was started in between.
    static int audioId(const char* key) { return Common::sound.getFreeConParam(key)->audioId; }

    // Declared first, so the engine exists before the constructor body builds the scene and is
    // destroyed after the destructor body has run.
    engine::TestEngine m_engine;
    engine::Node* m_course = nullptr;
    Boat* m_boat = nullptr;
};

TEST_F(BoatTest, SpeedStaysBetweenZeroAndTheTopSpeed)
{
    ASSERT_NE(m_boat->getLayout(), nullptr);
    EXPECT_EQ(m_boat->getSpeedX(), 0.0f);
    EXPECT_EQ(m_boat->getAccelSpeedX(), Boat::kCruiseAcceleration);
    // One frame of -600 takes 10 off the speed: 5 - 10 would be -5, which is held at 0.
    m_boat->setSpeedX(5.0f);
    m_boat->setAccelSpeedX(-600.0f);
    m_boat->update(kDt);
    EXPECT_EQ(m_boat->getSpeedX(), 0.0f);
    // 648 + 200 / 60 is about 651.3, which is cut to the top speed of 650.
    m_boat->setSpeedX(648.0f);
    m_boat->setAccelSpeedX(200.0f);
    m_boat->update(kDt);
    EXPECT_EQ(m_boat->getSpeedX(), 650.0f);
}

TEST_F(BoatTest, SpeedUpLastsTenSecondsThenTheSpeedDropsAtOnce)
{
    m_boat->setSpeedX(300.0f);
    m_boat->hitItem(BoatItemTypeSpeedUp);
    EXPECT_EQ(m_boat->getSpeedX(), 1100.0f);
    EXPECT_EQ(m_boat->getTopSpeed(), 1100.0f);
    int frames = 0;
    // The limit of 700 frames ends the loop if the power-up never does; the count below then fails
    // instead of the test hanging.
    while (m_boat->getSpeedUp() != BoatItemTypeNone && frames < 700)
    {
        m_boat->update(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(m_boat->getTopSpeed(), 650.0f);
    // The update that ends the power-up lowers the top speed but leaves the speed itself at 1100.
    // The next update applies the new limit in one step, without a gradual slowdown.
    EXPECT_EQ(m_boat->getSpeedX(), 1100.0f);
    m_boat->update(kDt);
    EXPECT_EQ(m_boat->getSpeedX(), 650.0f);
}

TEST_F(BoatTest, PowerUpTakenAgainRestartsItsTime)
{
    struct Case
    {
        BoatItemType item;
        int (Boat::*flag)() const;
    };
    const Case cases[] = {{BoatItemTypeMagnet, &Boat::getMagnet}, {BoatItemTypeShield, &Boat::getShield}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        m_boat->hitItem(c.item);
        // Half of the ten seconds pass before the item is taken again. The time goes back to 10
        // and does not add up to 15, so the flag lasts 599 more updates and clears on the 600th.
        for (int i = 0; i < 300; ++i)
            m_boat->update(kDt);
        m_boat->hitItem(c.item);
        EXPECT_FLOAT_EQ(m_boat->getItemTime(c.item), 10.0f);
        for (int i = 0; i < 599; ++i)
            m_boat->update(kDt);
        EXPECT_EQ((m_boat->*c.flag)(), c.item);
        m_boat->update(kDt);
        EXPECT_EQ((m_boat->*c.flag)(), BoatItemTypeNone);
    }
    EXPECT_FALSE(m_boat->getShieldSprite()->isVisible());
}

TEST_F(BoatTest, EventsCarryTheItemOrNothing)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    std::vector<std::pair<std::string, intptr_t>> seen;
    std::vector<engine::EventListenerCustom*> listeners;
    for (const char* name : {Boat::kHitItemEvent, Boat::kStopItemEvent, Boat::kChangeLineEvent})
    {
        listeners.push_back(dispatcher->addCustomEventListener(name, [&seen, name](engine::EventCustom* event) {
            // The user data is not an address: the item number itself is stored in the pointer. A
            // lane change sends none, which reads as 0.
            seen.emplace_back(name, reinterpret_cast<intptr_t>(event->getUserData()));
        }));
    }
    m_boat->hitItem(BoatItemTypeSpeedUp);
    m_boat->hitItem(BoatItemTypeMagnet);
    m_boat->hitItem(BoatItemTypeShield);
    EXPECT_TRUE(m_boat->getShieldSprite()->isVisible());
    m_boat->stopItem(BoatItemTypeShield);
    m_boat->changeWaterLine(3);
    // The listeners hold a reference to the local vector, so they must be gone before the test
    // body ends.
    for (engine::EventListenerCustom* listener : listeners)
        dispatcher->removeEventListener(listener);
    const std::vector<std::pair<std::string, intptr_t>> expected = {
        {"hitItemEffectEvent", 1}, {"hitItemEffectEvent", 2}, {"hitItemEffectEvent", 3},
        {"stopItemEffectEvent", 3}, {"changeLineEffectEvent", 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(BoatTest, TwoLaneChangePassesTheMiddleLaneWhileXMovesOn)
{
    moveTo(1);
    EXPECT_FLOAT_EQ(m_boat->getPositionY(), 400.0f);
    const float startX = m_boat->getPositionX();
    m_boat->changeWaterLine(3);
    run(1, 10.0f);
    // After one frame the current lane is already the one being entered and the previous lane the
    // one being left. The two are equal again only when the whole change is over.
    EXPECT_EQ(m_boat->getCurrentLine(), 2);
    EXPECT_EQ(m_boat->getPreviousLine(), 1);
    // Starts above every lane height, so the first frame replaces it.
    float lowestWhileInTwo = 1000.0f;
    int frames = 1;
    while (m_boat->getCurrentLine() == 2 && frames < 60)
    {
        lowestWhileInTwo = std::min(lowestWhileInTwo, m_boat->getPositionY());
        run(1, 10.0f);
        ++frames;
    }
    // The first leg ends at 240, where the lane becomes 3.
    EXPECT_NEAR(lowestWhileInTwo, 240.0f, 14.0f);
    EXPECT_GE(lowestWhileInTwo, 240.0f);
    EXPECT_EQ(m_boat->getCurrentLine(), 3);
    EXPECT_EQ(m_boat->getPreviousLine(), 2);
    // At 800 per second the boat moves about 13.3 points a frame, so the frame that switches the
    // lane can end up to that far past 240. The tolerance of 14 covers it.
    EXPECT_NEAR(m_boat->getPositionY(), 240.0f, 14.0f);
    EXPECT_NEAR(m_boat->getRotation(), 8.0f, 1e-3);
    while (m_boat->isChangingLine() && frames < 60)
    {
        run(1, 10.0f);
        ++frames;
    }
    // 160 and 140 points at 800 per second; an action's first tick only starts it.
    EXPECT_NEAR((frames - 1) * kDt, 0.375f, kDt);
    EXPECT_FLOAT_EQ(m_boat->getPositionY(), 100.0f);
    // Every frame counted added 10 to x, so the change has moved y alone.
    EXPECT_FLOAT_EQ(m_boat->getPositionX(), startX + 10.0f * frames);
    EXPECT_EQ(m_boat->getPreviousLine(), 3);
    run(6);
    EXPECT_NEAR(m_boat->getRotation(), 0.0f, 1e-3);
}

TEST_F(BoatTest, OneLaneChangeTakesItsDistanceAt800AndIgnoresRepeats)
{
    const int laneSound = audioId("P009:sfx_02");
    // Asking for the lane the boat is in starts neither a change nor the sound.
    m_boat->changeWaterLine(2);
    EXPECT_FALSE(m_boat->isChangingLine());
    EXPECT_EQ(audioId("P009:sfx_02"), laneSound);

    m_boat->changeWaterLine(3);
    const int firstSound = audioId("P009:sfx_02");
    EXPECT_NE(firstSound, laneSound);
    run(1);
    // A request during a change is dropped, not queued: the sound is not repeated and the boat
    // still ends in lane 3.
    m_boat->changeWaterLine(1);
    EXPECT_EQ(audioId("P009:sfx_02"), firstSound);
    int frames = 1;
    while (m_boat->isChangingLine() && frames < 60)
    {
        run(1);
        ++frames;
    }
    // 150 points at 800 per second; an action's first tick only starts it.
    EXPECT_NEAR((frames - 1) * kDt, 0.1875f, kDt);
    EXPECT_FLOAT_EQ(m_boat->getPositionY(), 100.0f);
    EXPECT_EQ(m_boat->getCurrentLine(), 3);
}

TEST_F(BoatTest, NearestFreeLanePrefersTheHigherTieAndTheLaneBeingLeft)
{
    struct Case
    {
        const char* label;
        int from;
        int to;
        std::vector<int> occupied;
        int expected;
    };
    // A zero in the second number means the boat rests in its lane. In the seventh row the boat is
    // entering lane 2, which is occupied; lanes 1 and 3 are equally near, and lane 1 wins because
    // the boat is just leaving it. At rest the same tie goes to lane 3.
    const Case cases[] = {
        {"lane 2 past lane 2: the tie goes to 3", 2, 0, {2}, 3},
        {"lane 1 past lane 1", 1, 0, {1}, 2},
        {"lane 3 past lane 3", 3, 0, {3}, 2},
        {"one free lane", 2, 0, {1, 2}, 3},
        {"no free lane: stays", 2, 0, {1, 2, 3}, 2},
        {"nothing in the way: the first two free lanes decide", 1, 0, {}, 1},
        {"in a change from 1 to 2 past lane 2: the lane being left", 1, 2, {2}, 1},
        {"in a change from 1 to 2 past lane 1: the nearest", 1, 2, {1}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        if (m_boat->getCurrentLine() != c.from)
            moveTo(c.from);
        if (c.to != 0)
        {
            m_boat->changeWaterLine(c.to);
            run(1);
            ASSERT_NE(m_boat->getPreviousLine(), m_boat->getCurrentLine());
        }
        EXPECT_EQ(m_boat->getNearestFreeWaterLine(c.occupied), c.expected);
        // Lets a change begun by this row finish, since a request made by the next row would be
        // ignored until then.
        run(30);
    }
}

TEST_F(BoatTest, OnlyACrashedBoatRestartsAtTheEndOfALaneChange)
{
    // An acceleration of exactly 0 is what marks the boat as crashed here. The end of the change
    // sets it back to 200 and plays the sound; with 200 or -600 already set, neither happens.
    m_boat->setAccelSpeedX(0.0f);
    const int before = audioId("P009:sfx_01");
    m_boat->changeWaterLine(3);
    run(20);
    EXPECT_EQ(m_boat->getAccelSpeedX(), 200.0f);
    const int restarted = audioId("P009:sfx_01");
    EXPECT_NE(restarted, before);
    m_boat->changeWaterLine(2);
    run(20);
    EXPECT_EQ(audioId("P009:sfx_01"), restarted);

    // Braking past the finish: the change leaves the braking and the silence alone.
    m_boat->setAccelSpeedX(-600.0f);
    m_boat->changeWaterLine(1);
    run(20);
    EXPECT_EQ(m_boat->getAccelSpeedX(), -600.0f);
    EXPECT_EQ(audioId("P009:sfx_01"), restarted);
}

TEST_F(BoatTest, WaterFollowsTheSpeedAndTheBobEndsTheCrewJump)
{
    VKSkeletonAnimation* back = m_boat->getWaterBack();
    VKSkeletonAnimation* down = m_boat->getWaterDown();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(down, nullptr);
    m_boat->update(kDt);
    EXPECT_EQ(back->getPlayingAnimationName(0), "aniIdle1");
    run(40);
    EXPECT_EQ(down->getPlayingAnimationName(0), "aniIdle2");
    // Both values must be 0 for the standstill animation, and one update switches both water
    // skeletons to it.
    m_boat->setSpeedX(0.0f);
    m_boat->setAccelSpeedX(0.0f);
    m_boat->update(kDt);
    EXPECT_EQ(back->getPlayingAnimationName(0), "aniIdle3");
    EXPECT_EQ(down->getPlayingAnimationName(0), "aniIdle3");

    engine::Node* seat = m_boat->getLayout()->getSubNode("npc1");
    ASSERT_NE(seat, nullptr);
    m_boat->playHitAni();
    // Stops part of the way through the jump, with the seat still raised, so that the next update
    // has a running jump to interrupt.
    run(15);
    EXPECT_GT(seat->getPositionY(), 75.0f);
    // Moving again restarts the water, and the bob stops the jump where it was.
    m_boat->setAccelSpeedX(200.0f);
    m_boat->update(kDt);
    EXPECT_EQ(back->getPlayingAnimationName(0), "aniIdle1");
    const float held = seat->getPositionY();
    run(20);
    EXPECT_FLOAT_EQ(seat->getPositionY(), held);
}

TEST_F(BoatTest, PassengersCheerForTheLongestHappyAnimation)
{
    EXPECT_EQ(m_boat->playAllPassengerHappy(), 0.0f);
    std::vector<ModelName> models = {ModelNameBoy, ModelNameDragon, ModelNameAlien};
    m_boat->setPassenger(models);
    // The list is changed in place: two of the three models are taken from it, yet three
    // passengers sit in the boat, so one of them does not come from the list.
    EXPECT_EQ(models.size(), 1u);
    ASSERT_EQ(m_boat->getPassengerCount(), 3u);
    float longest = 0.0f;
    // The longest duration is worked out from the skeletons themselves, so the test holds for
    // whichever two models were picked.
    for (size_t i = 0; i < 3; ++i)
        longest = std::max(longest, m_boat->getPassenger(i)->getAnimation("aniHappy")->getDuration());
    EXPECT_GT(longest, 0.0f);
    EXPECT_FLOAT_EQ(m_boat->playAllPassengerHappy(), longest);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_boat->getPassenger(i)->getPlayingAnimationName(0), "aniHappy");
    EXPECT_NE(audioId("Velli:happy"), -1);
}

} // namespace
