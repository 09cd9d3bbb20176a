/*
 * Steps foods frame by frame on a running scene and checks their course from cooking through
 * requests to done or burnt, with the pictures shown on the way. While a food cooks, its season
 * and cook timers run, and whichever ends first raises a request that halts them. Answering it
 * means hiding the bubble, stopping the countdown and setting the food to cooking again. The end
 * of the first side asks for a turn and the end of the second makes the food done, while a request
 * left waiting for the event time burns it. Tests that need exact moments set the times before
 * they start the cooking.
 */
#include "game/minigames/barbecue/P003Shape.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/Common.h"
#include "game/core/P003EventTemplate.h"
#include "platform/clock/Random.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A food on a running scene (so its actions and update tick), following a small raw food picture.
class P003ShapeTest : public ::testing::Test
{
protected:
    P003ShapeTest()
    {
        // The event table and the sounds are shared by the whole program, so each test starts by
        // clearing what an earlier one left there.
        P003EventTemplate::reset();
        Common::sound.reset();
        // The times of a new food are drawn at random, and the seed makes the draws the same on
        // each run.
        engine::Random::seedEngine(11);
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }
    ~P003ShapeTest() override { Common::sound.reset(); }

    P003Shape* food(int type = P003Shape::kTypeSmall)
    {
        // The overlays expected in the tests lie in the same folder under the same number: 01B for
        // grilled, 01C for burnt and 01D for the done glow.
        VKSprite* sprite = VKSprite::create("game/p003_bbq/food/3/01A.png");
        sprite->setPosition(engine::Vec2(300.0f, 300.0f));
        m_scene->addChild(sprite);
        P003Shape* shape = P003Shape::create(type, 1, 80.0f);
        m_scene->addChild(shape);
        shape->setFollowNode(sprite);
        shape->setBarbecueNode(sprite);
        return shape;
    }
    // What the game does when a request is answered: bubble and countdown away, cooking again.
    static void answer(P003Shape* shape)
    {
        shape->hideBubble(false);
        shape->stopProgressAni(false);
        shape->setStatus(P003Shape::kStatusCooking);
    }
    static std::string iconOf(P003Shape* shape)
    {
        VKSprite* icon = shape->getBubbleIcon();
        return icon ? icon->getSpriteFileName() : "";
    }
    // Steps frames until the status changes; answers the seconds it took (-1 past the limit).
    float secondsUntilStatusLeaves(P003Shape* shape, int status, float limit)
    {
        // Time is counted in whole frames, so a result can be slightly late. The callers allow
        // 0.05 s, which is three frames of 1/60 s. A status that never changes gives -1, which
        // fails their comparison with the expected time.
        float seconds = 0.0f;
        while (shape->getStatus() == status && seconds < limit)
        {
            m_engine.step();
            seconds += engine::TestEngine::kFrameDt;
        }
        return shape->getStatus() == status ? -1.0f : seconds;
    }

    engine::TestEngine m_engine;
    engine::Scene* m_scene = nullptr;
};

} // namespace

// Centres are measured from the middle of the footprint, so with 80 point cells they lie 40 points
// away on each side. The big food lists its cells column by column, lower cell first, and a type
// outside 1 to 3 counts as one cell.
TEST_F(P003ShapeTest, CellCentresByFootprintType)
{
    const struct
    {
        int type;
        std::vector<engine::Vec2> centres;
    } cases[] = {
        {1, {{-40, -40}, {-40, 40}, {40, -40}, {40, 40}}},
        {2, {{-40, 0}, {40, 0}}},
        {3, {{0, 0}}},
        {7, {{0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        P003Shape* shape = P003Shape::create(c.type, 1, 80.0f);
        EXPECT_EQ(shape->getCellCentres(), c.centres);
        EXPECT_EQ(shape->getHintCells().size(), c.centres.size());
        // The hint cells start at (-1, -1), which is outside the grid, so a new food claims no
        // shown hint.
        EXPECT_EQ(shape->getHintCells().front(), (P003Grid::P003Vec2{-1, -1}));
    }
}

TEST_F(P003ShapeTest, TimersAskForSeasoningFirstThenATurnThenDone)
{
    const struct
    {
        const char* label;
        float season;
        float cook;
        int firstRequest;
        float firstAt;
    } cases[] = {
        {"season before cook", 5.0f, 8.0f, P003Shape::kStatusAskSeasoning, 5.0f},
        {"a tie asks for seasoning", 5.0f, 5.0f, P003Shape::kStatusAskSeasoning, 5.0f},
        {"season after cook never asks on that side", 9.0f, 4.0f, P003Shape::kStatusAskTurn, 4.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        P003Shape* shape = food();
        // The event time of 100 s keeps the requests from burning the food while the test waits.
        // Note the order of the arguments: cook time first, then season time.
        shape->setTimes(c.cook, c.season, 100.0f);
        shape->setStatus(P003Shape::kStatusCooking);
        EXPECT_NEAR(secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 20.0f), c.firstAt, 0.05f);
        EXPECT_EQ(shape->getStatus(), c.firstRequest);
        if (c.firstRequest == P003Shape::kStatusAskSeasoning)
        {
            EXPECT_GE(shape->getSeasoningID(), 1);
            EXPECT_LE(shape->getSeasoningID(), 3);
            // While the request waits nothing advances.
            const float cookTimer = shape->getCookTimer();
            // A whole second passes with the request open, and the cook timer has to read exactly
            // what it read before.
            m_engine.stepSeconds(1.0f);
            EXPECT_EQ(shape->getCookTimer(), cookTimer);
            // The season timer is parked once it has asked, so the same side does not ask again
            // after the answer.
            EXPECT_EQ(shape->getSeasonTimer(), P003Shape::kParkedSeasonTimer);
            answer(shape);
            // Only the rest of the cook time remains. With 5 s and 8 s the turn comes 3 s after
            // the answer, and in the tie it comes almost at once.
            EXPECT_NEAR(secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 20.0f), c.cook - c.firstAt, 0.05f);
            EXPECT_EQ(shape->getStatus(), P003Shape::kStatusAskTurn);
        }
        // The side and both timers change when the turn is asked for, not when it is answered.
        EXPECT_EQ(shape->getSide(), 2);
        EXPECT_EQ(shape->getCookTimer(), 0.0f);
        EXPECT_EQ(shape->getSeasonTimer(), 0.0f);
        // The second side may ask again when its season time comes first, and ends done.
        answer(shape);
        // With 5 s and 8 s this stops at a second seasoning request, which the branch below
        // answers. With 9 s and 4 s the food is done straight away.
        secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 20.0f);
        if (shape->getStatus() == P003Shape::kStatusAskSeasoning)
        {
            answer(shape);
            secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 20.0f);
        }
        EXPECT_EQ(shape->getStatus(), P003Shape::kStatusDone);
        EXPECT_EQ(iconOf(shape), "game/p003_bbq/correct.png");
        ASSERT_NE(shape->getDoneGlow(), nullptr);
        EXPECT_EQ(shape->getDoneGlow()->getSpriteFileName(), "game/p003_bbq/food/3/01D.png");
        // A done food stays done.
        m_engine.stepSeconds(150.0f);
        EXPECT_EQ(shape->getStatus(), P003Shape::kStatusDone);
        shape->removeFromParent();
    }
}

TEST_F(P003ShapeTest, AnUnansweredRequestBurnsAtTheEventTime)
{
    P003Shape* shape = food();
    // One second of cooking, a season time too long to matter and a request that burns after 2 s.
    shape->setTimes(1.0f, 50.0f, 2.0f);
    shape->setStatus(P003Shape::kStatusCooking);
    secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 5.0f);
    ASSERT_EQ(shape->getStatus(), P003Shape::kStatusAskTurn);
    // The bubble and the countdown are looked at one frame after the status changed.
    m_engine.step();
    EXPECT_EQ(iconOf(shape), "game/p003_bbq/turn.png");
    EXPECT_FLOAT_EQ(shape->getBubbleIcon()->getScale(), 0.7f);
    ASSERT_NE(shape->getProgressContainer(), nullptr);
    EXPECT_TRUE(shape->getProgressContainer()->isVisible());

    m_engine.stepSeconds(1.0f);
    // One of the two seconds has passed, so half of the bar is left.
    EXPECT_NEAR(shape->getProgressBar()->getPercentage(), 50.0f, 2.0f);
    // A stop and a new play start a full countdown again.
    shape->stopProgressAni(true);
    EXPECT_EQ(shape->getProgressBar()->getPercentage(), 100.0f);
    // The food still asks after the stop, so the countdown plays again from full and takes 2 s,
    // not the second that was left.
    EXPECT_NEAR(secondsUntilStatusLeaves(shape, P003Shape::kStatusAskTurn, 5.0f), 2.0f, 0.05f);
    EXPECT_EQ(shape->getStatus(), P003Shape::kStatusBurnt);
    m_engine.step(2);
    ASSERT_NE(shape->getBurntOverlay(), nullptr);
    // The burnt picture hangs under the grilled overlay, so it moves and goes away with it.
    EXPECT_EQ(shape->getBurntOverlay()->getParent(), shape->getGrilledOverlay());
    EXPECT_EQ(shape->getBurntOverlay()->getSpriteFileName(), "game/p003_bbq/food/3/01C.png");
    EXPECT_FALSE(shape->getProgressContainer()->isVisible());
    EXPECT_EQ(iconOf(shape), "game/p003_bbq/trashicon.png");
    VKSprite* burnt = shape->getBurntOverlay();
    m_engine.stepSeconds(1.0f);
    // The same pointer a second later shows that the overlay is made once and not again on each
    // frame.
    EXPECT_EQ(shape->getBurntOverlay(), burnt);
    EXPECT_EQ(burnt->getOpacity(), 255);
}

// An id of 4, outside the three seasonings, falls back to the first picture, and so does a status
// that has no picture of its own. Done is the one case here that stays silent.
TEST_F(P003ShapeTest, BubbleIconByStatusAndSeasoning)
{
    const struct
    {
        int status;
        int seasoning;
        const char* icon;
        float scale;
        bool sounds;
    } cases[] = {
        {P003Shape::kStatusAskTurn, 1, "game/p003_bbq/turn.png", 0.7f, true},
        {P003Shape::kStatusAskSeasoning, 1, "game/p003_bbq/seasoning01.png", 0.5f, true},
        {P003Shape::kStatusAskSeasoning, 2, "game/p003_bbq/seasoning02.png", 0.5f, true},
        {P003Shape::kStatusAskSeasoning, 3, "game/p003_bbq/brush.png", 0.5f, true},
        {P003Shape::kStatusAskSeasoning, 4, "game/p003_bbq/seasoning01.png", 0.5f, true},
        {P003Shape::kStatusDone, 1, "game/p003_bbq/correct.png", 1.0f, false},
        {P003Shape::kStatusBurnt, 1, "game/p003_bbq/trashicon.png", 1.0f, true},
        {P003Shape::kStatusCooking, 1, "game/p003_bbq/seasoning01.png", 1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.icon + std::to_string(c.status));
        // Clears the sounds for each case, so that the audio id tells whether this very bubble
        // played one.
        Common::sound.reset();
        P003Shape* shape = P003Shape::create(P003Shape::kTypeSmall, 1, 80.0f);
        m_scene->addChild(shape);
        // Status and seasoning have to be set before showBubble(), which picks the picture from
        // them and does not change it while the bubble is up.
        shape->setStatus(c.status);
        shape->setSeasoningID(c.seasoning);
        shape->showBubble();
        EXPECT_EQ(iconOf(shape), c.icon);
        EXPECT_FLOAT_EQ(shape->getBubbleIcon()->getScale(), c.scale);
        EXPECT_EQ(Common::sound.getFreeConParam("P004:sfx_09")->audioId != -1, c.sounds);
        // A visible bubble keeps what it shows.
        shape->setStatus(P003Shape::kStatusAskTurn);
        shape->showBubble();
        EXPECT_EQ(iconOf(shape), c.icon);
        shape->removeFromParent();
    }
}

TEST_F(P003ShapeTest, GrilledOverlayFadesOnFromWhereItStopped)
{
    P003Shape* shape = food();
    ASSERT_NE(shape->getGrilledOverlay(), nullptr);
    EXPECT_EQ(shape->getGrilledOverlay()->getSpriteFileName(), "game/p003_bbq/food/3/01B.png");
    EXPECT_EQ(shape->getGrilledOverlay()->getOpacity(), 0);
    // The seasoning request comes at 2 of 4 s of cooking, when the overlay has reached half of
    // 255, about 127.
    shape->setTimes(4.0f, 2.0f, 100.0f);
    shape->setStatus(P003Shape::kStatusCooking);
    secondsUntilStatusLeaves(shape, P003Shape::kStatusCooking, 5.0f);
    ASSERT_EQ(shape->getStatus(), P003Shape::kStatusAskSeasoning);
    const int reached = shape->getGrilledOverlay()->getOpacity();
    EXPECT_NEAR(reached, 127, 6);
    m_engine.stepSeconds(0.5f);
    // The fade stands still while the request is open, just as the cook timer does.
    EXPECT_EQ(shape->getGrilledOverlay()->getOpacity(), reached);
    answer(shape);
    m_engine.stepSeconds(1.0f);
    // One more second makes 3 of 4 s, and three quarters of 255 is about 191. A fade started over
    // from zero would be near 64 here.
    EXPECT_NEAR(shape->getGrilledOverlay()->getOpacity(), 191, 8);

    // A seasoning request that won a tie leaves no cook time: once answered the overlay is full at once.
    P003Shape* tie = food();
    tie->setTimes(2.0f, 2.0f, 100.0f);
    tie->setStatus(P003Shape::kStatusCooking);
    secondsUntilStatusLeaves(tie, P003Shape::kStatusCooking, 5.0f);
    ASSERT_EQ(tie->getStatus(), P003Shape::kStatusAskSeasoning);
    answer(tie);
    // One frame is enough: with no cook time left the turn is asked for at once, and the overlay
    // has to jump to 255 instead of fading.
    m_engine.step();
    EXPECT_EQ(tie->getStatus(), P003Shape::kStatusAskTurn);
    EXPECT_EQ(tie->getGrilledOverlay()->getOpacity(), 255);
}

TEST_F(P003ShapeTest, EachCopyDrawsItsOwnTimesWithinTheTableRanges)
{
    // The sample table: small foods cook 4 to 6 s per side and ask for seasoning after 2 to 3 s.
    P003Shape* first = P003Shape::create(P003Shape::kTypeSmall, 1, 80.0f);
    first->setStatus(P003Shape::kStatusCooking);
    // The clone takes over the status but not the times, so two copies of one food do not ask at
    // the same moment.
    P003Shape* copy = first->clone();
    EXPECT_EQ(copy->getStatus(), P003Shape::kStatusCooking);
    for (P003Shape* shape : {first, copy})
    {
        EXPECT_GE(shape->getCookTime(), 4.0f);
        EXPECT_LT(shape->getCookTime(), 6.0f);
        EXPECT_GE(shape->getSeasonTime(), 2.0f);
        EXPECT_LT(shape->getSeasonTime(), 3.0f);
        EXPECT_EQ(shape->getEventTime(), 6.0f);
    }
    // The ranges alone would also accept copied times. The fixed seed keeps this comparison the
    // same on each run.
    EXPECT_NE(first->getCookTime(), copy->getCookTime());
}
