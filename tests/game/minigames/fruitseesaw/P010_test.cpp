/*
 * Drives one fruit seesaw scene per case and checks the rules of its boards, item queues, computer
 * player, scoring, timer, tutorial and finish. Some tests go through real touches and the virtual
 * clock. Others call the scene's own methods, such as updateSeesaw and updateAI, so that a step or
 * a draw can be counted exactly. Order matters with the helpers: show runs the intro, choose picks
 * a mode after it, and throughCountDown starts the play. Results are read back from board states,
 * score labels, recorded analytics and log lines, and in the overlay tests from rendered pixels.
 */
#include "game/minigames/fruitseesaw/P010.h"

#include "P010TestSupport.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKTouchEvent.h"
#include "game/core/Velli.h"
#include "game/mainmap/ModelBase.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/host/GLView.h"
#include "platform/testing/TestGL.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <numeric>
#include <set>

namespace
{

// One frame at 60 per second. A board turns 5 degrees in such a step, so the rotation tests can
// count whole frames: 30 degrees take 6.
constexpr float kDt = 1.0f / 60.0f;

// Takes the place of a landing item: the payload goes out as the same custom event, packed into
// the pointer argument. The tens digit is the side, the last digit the kind of catch, and a minus
// sign marks a wrong one. So 23 gives side 2 a point and -13 takes one from side 1.
void sendScore(int payload)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(FruitSprite::kScoreEvent,
        FruitSprite::payloadToPointer(payload));
}

} // namespace

// The intro is not run through here, so the state checked is the one right after building: scores
// at zero and the arrows not yet answering.
TEST_F(P010Test, BuildsFromItsLayoutWithBothCharactersOnTheIntroBoard)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberFruitSeesaw);
    ASSERT_NE(scene->getBoard(1), nullptr);
    EXPECT_EQ(scene->getBoard(1)->getTag(), 1);
    EXPECT_EQ(scene->getBoard(2)->getTag(), 2);
    for (int side = 1; side <= 2; ++side)
    {
        ASSERT_NE(scene->getScoreLabel(side), nullptr);
        EXPECT_EQ(scene->getScore(side), 0);
        EXPECT_EQ(scene->getScoreLabel(side)->getString(), "0");
        for (int direction = 1; direction <= 2; ++direction)
        {
            ASSERT_NE(scene->getArrow(side, direction), nullptr);
            // The tag packs side and direction into one number, for example 21 for side 2,
            // direction 1.
            EXPECT_EQ(scene->getArrow(side, direction)->getTag(), side * 10 + direction);
            EXPECT_FALSE(scene->getArrow(side, direction)->isEnabled());
        }
    }
    ASSERT_NE(scene->getVelli(), nullptr);
    EXPECT_EQ(scene->getVelli()->getParent(), node("introNpc2"));
    ASSERT_NE(scene->getOpponent(), nullptr);
    EXPECT_EQ(scene->getOpponent()->getParent(), node("introNpc1"));
    // Side 2 is the player's side until "change" is tapped, which is why Velli starts on introNpc2
    // and the opponent on introNpc1. Tests that skip the swap rely on this.
    EXPECT_EQ(scene->getPlayerSide(), 2);
    EXPECT_EQ(dynamic_cast<engine::Label*>(node("Time"))->getString(), "60");
}

// The order of items may differ between the sides, but the counts by kind may not, so neither side
// gets an easier game.
TEST_F(P010Test, QueuesHoldTheSameMixOnBothSides)
{
    // The queues are drawn at random, so a fresh scene is made for several fixed seeds. Both
    // random sources are seeded before show, because the queues are already filled when it
    // returns.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(seed);
        engine::Random::seedEngine(seed);
        engine::Random::setDeviceSeed(seed);
        P010* scene = show(false);
        ASSERT_NE(scene, nullptr);
        // Sides count from 1, so index 0 of these arrays stays unused.
        std::map<int, int> kinds[3];
        // Floats work as exact keys here because 1.5, 2.5 and 3.5 have exact binary forms. A delay
        // such as 0.1 reached by different sums could split into two keys.
        std::map<float, int> gaps[3];
        float total[3] = {0, 0, 0};
        for (int side = 1; side <= 2; ++side)
        {
            const auto& queue = scene->getQueue(side);
            ASSERT_EQ(queue.size(), 25u);
            for (const FruitData& item : queue)
            {
                ++kinds[side][item.type];
                ++gaps[side][item.delay];
                total[side] += item.delay;
                EXPECT_FALSE(item.tutorial);
            }
            // With 3 worms among 25 items and 12 to 17 fruits, 5 to 10 places are left for
            // branches.
            EXPECT_GE(kinds[side][ItemTypeFruit], 12);
            EXPECT_LE(kinds[side][ItemTypeFruit], 17);
            EXPECT_EQ(kinds[side][ItemTypeWorm], 3);
            EXPECT_EQ(kinds[side][ItemTypeEmpty], 0);
            EXPECT_EQ(gaps[side][1.5f], 7);
            EXPECT_EQ(gaps[side][3.5f], 2);
            EXPECT_EQ(gaps[side][2.5f], 16);
            // The sum follows from the gap counts: 7 x 1.5 + 2 x 3.5 + 16 x 2.5 = 10.5 + 7 + 40 =
            // 57.5 s, which fits into the 60 s of play.
            EXPECT_NEAR(total[side], 57.5f, 1e-3f);
        }
        EXPECT_EQ(kinds[1], kinds[2]);
    }
}

// The first tap comes 1.2 s into the intro and must leave no analytics. The second comes at 2.2 s,
// just past the 2.1 s that show waits for the intro.
TEST_F(P010Test, ModeButtonsWaitForTheEndOfTheIntro)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    m_engine.stepSeconds(1.2f);
    tapNode("twoPlayBtn");
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(countAnalyticsStarting("p010player"), 0);
    m_engine.stepSeconds(0.8f);
    tapNode("onePlayBtn");
    m_engine.step();
    EXPECT_EQ(countAnalytics("p010player,1 player"), 1);
    EXPECT_TRUE(scene->isOnePlayer());
    // The computer has side 1 here, so its arrows disappear while the player's stay.
    EXPECT_FALSE(scene->getArrow(1, 1)->isVisible());
    EXPECT_FALSE(scene->getArrow(1, 2)->isVisible());
    EXPECT_TRUE(scene->getArrow(2, 1)->isVisible());
}

TEST_F(P010Test, ChangeSwapsTheCharactersAndTwiceRestoresThem)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* place1 = node("introNpc1");
    engine::Node* place2 = node("introNpc2");
    // Both places' scales are kept from before the first swap. Comparing them after the second
    // catches a swap that restores the parents but leaves a place mirrored or resized.
    const engine::Vec2 scale1(place1->getScaleX(), place1->getScaleY());
    const engine::Vec2 scale2(place2->getScaleX(), place2->getScaleY());
    tapNode("change");
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(scene->getPlayerSide(), 1);
    EXPECT_EQ(scene->getVelli()->getParent(), place1);
    EXPECT_EQ(scene->getOpponent()->getParent(), place2);
    EXPECT_NEAR(scene->getVelli()->getPositionX(), 0.0f, 1e-3f);
    tapNode("change");
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(scene->getPlayerSide(), 2);
    EXPECT_EQ(scene->getVelli()->getParent(), place2);
    EXPECT_EQ(scene->getOpponent()->getParent(), place1);
    EXPECT_FLOAT_EQ(place1->getScaleX(), scale1.x);
    EXPECT_FLOAT_EQ(place1->getScaleY(), scale1.y);
    EXPECT_FLOAT_EQ(place2->getScaleX(), scale2.x);
    EXPECT_FLOAT_EQ(place2->getScaleY(), scale2.y);
}

// The engine is not stepped in this test. The board moves just by the direct updateSeesaw calls,
// so one call is one frame and the counts below are exact.
TEST_F(P010Test, BoardTipsHoldsAndComesBackOnTheFrameClock)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    VKSprite* board = scene->getBoard(1);
    VKSprite* arrow = scene->getArrow(1, 2);
    ASSERT_TRUE(scene->onArrowTouchAble(arrow, nullptr));
    scene->updateSeesaw(kDt);
    EXPECT_NEAR(board->getRotation(), 5.0f, 1e-3f);
    // Five more steps bring 5 degrees to 30. The extra call after the loop shows that the tip
    // stops there instead of going on to 35.
    for (int frame = 2; frame <= 6; ++frame)
        scene->updateSeesaw(kDt);
    EXPECT_NEAR(board->getRotation(), 30.0f, 1e-3f);
    scene->updateSeesaw(kDt);
    EXPECT_FLOAT_EQ(board->getRotation(), 30.0f);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Held);

    scene->onArrowTouchEnd(arrow, nullptr);
    // Letting go just marks the state; it is the next update that turns it into BoardHold. The
    // arrow gets its full size back at once, without waiting for a frame.
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Released);
    EXPECT_FLOAT_EQ(arrow->getScale(), 1.0f);
    scene->updateSeesaw(kDt);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardHold);
    int holdFrames = 0;
    // The board stays tipped for about 0.2 s after the release: 12 to 14 frames are 0.2 to 0.23 s.
    // The range leaves room for rounding in the summed frame times, and the limit of 30 ends the
    // loop if the hold does not.
    while (scene->getBoardState(1) == P010::BoardHold && holdFrames < 30)
    {
        scene->updateSeesaw(kDt);
        ++holdFrames;
        EXPECT_FLOAT_EQ(board->getRotation(), 30.0f);
    }
    EXPECT_GE(holdFrames, 12);
    EXPECT_LE(holdFrames, 14);
    int backFrames = 0;
    // The exact comparison with zero relies on the snap to level; without it a small remainder
    // could keep the loop going. Backwards the speed is the same, 30 / 5 = 6 frames.
    while (board->getRotation() != 0.0f && backFrames < 30)
    {
        scene->updateSeesaw(kDt);
        ++backFrames;
    }
    EXPECT_EQ(backFrames, 6);
}

// A step is 5 degrees, so a rotation of up to 5 on either side becomes exactly 0 and does not
// swing past level. Beyond that a whole step is taken off: 5.1 leaves 0.1, and 12 leaves 7.
TEST_F(P010Test, ReleasedBoardSnapsToLevelWithinOneStep)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    struct Case
    {
        float rotation;
        float after;
    } cases[] = {{4.9f, 0.0f}, {-4.9f, 0.0f}, {5.0f, 0.0f}, {5.1f, 0.1f}, {-5.1f, -0.1f}, {12.0f, 7.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        scene->getBoard(2)->setRotation(c.rotation);
        scene->updateSeesaw(kDt);
        EXPECT_NEAR(scene->getBoard(2)->getRotation(), c.after, 1e-3f);
    }
}

// A board belongs to the arrow pressed last. When the second finger takes over, the first one's
// release still arrives later, and it must not let go of the board that the other arrow now holds.
TEST_F(P010Test, OtherArrowTakesOverAndTheCancelledReleaseChangesNothing)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    VKSprite* left = scene->getArrow(1, 1);
    VKSprite* right = scene->getArrow(1, 2);
    scene->onArrowTouchAble(left, nullptr);
    // Time for the pressed arrow to shrink to 0.9, so that the return to 1.0 at the takeover can
    // be seen.
    m_engine.stepSeconds(0.2f);
    EXPECT_NEAR(left->getScale(), 0.9f, 1e-3f);
    scene->onArrowTouchAble(right, nullptr);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Held);
    EXPECT_FLOAT_EQ(left->getScale(), 1.0f);
    scene->onArrowTouchEnd(left, nullptr);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Held);
    scene->onArrowTouchEnd(right, nullptr);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Released);
    // A repeated release finds no held arrow and leaves the state as it is. No update runs in
    // between, so the board is still in BoardArrow2Released.
    scene->onArrowTouchEnd(right, nullptr);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow2Released);
    EXPECT_EQ(scene->getBoardState(2), P010::BoardReleased);
}

TEST_F(P010Test, TwoFingersHoldBothBoardsTipped)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("twoPlayBtn");
    EXPECT_EQ(countAnalytics("p010player,2 player"), 1);
    throughCountDown();
    ASSERT_TRUE(scene->isStarted());
    // Both fingers go down in one event. The signs of the rotations below show the directions:
    // arrow 1 tips a board to -30, arrow 2 to 30.
    m_engine.touchesBegan({{0, hitCentre(1, 1)}, {1, hitCentre(2, 2)}});
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow1Held);
    EXPECT_EQ(scene->getBoardState(2), P010::BoardArrow2Held);
    EXPECT_FLOAT_EQ(scene->getBoard(1)->getRotation(), -30.0f);
    EXPECT_FLOAT_EQ(scene->getBoard(2)->getRotation(), 30.0f);
    m_engine.touchesEnded({{0, hitCentre(1, 1)}, {1, hitCentre(2, 2)}});
    m_engine.step();
    // The state is checked just for not being held, because the step after the release may already
    // have moved it on to BoardHold.
    EXPECT_NE(scene->getBoardState(1), P010::BoardArrow1Held);
    EXPECT_NE(scene->getBoardState(2), P010::BoardArrow2Held);
}

TEST_F(P010Test, ComputerPlaysBetterWhenFarBehind)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    // The player is on side 2, so the computer plays side 1, whose outer arrow is direction 1.
    struct Case
    {
        // The player's score minus the computer's. At 10 the good move is still an even chance;
        // from 11 on it rises to 0.7. A computer that leads, as with -5, stays at 0.5.
        int lead;
        double goodShare;
    } cases[] = {{10, 0.5}, {11, 0.7}, {-5, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lead);
        // The score is held in the label's tag, so setting the tag sets up a lead without playing.
        // For -5 the player gets 0 and the computer 5.
        scene->getScoreLabel(2)->setTag(c.lead > 0 ? c.lead : 0);
        scene->getScoreLabel(1)->setTag(c.lead > 0 ? 0 : -c.lead);
        // The same seed in each case makes the run repeatable. With 10000 draws the share has a
        // standard deviation of about 0.005, so the tolerance of 0.02 is four times that, yet far
        // smaller than the gap between 0.5 and 0.7.
        engine::Random::seedEngine(99);
        int good = 0;
        const int draws = 10000;
        for (int i = 0; i < draws; ++i)
        {
            // The last draw may have pressed either arrow, so both are released; the one that was
            // not held ignores it. Three updates of a full second then take the board through the
            // hold and back to level, since a decision has to start from a released board.
            scene->onArrowTouchEnd(scene->getArrow(1, 1), nullptr);
            scene->onArrowTouchEnd(scene->getArrow(1, 2), nullptr);
            scene->updateSeesaw(1.0f);
            scene->updateSeesaw(1.0f);
            scene->updateSeesaw(1.0f);
            ASSERT_EQ(scene->getBoardState(1), P010::BoardReleased);
            scene->updateAI(ItemTypeFruit);
            // For a fruit the good move is the outer arrow, which is direction 1 on side 1. The
            // comparison adds 1 or 0.
            good += scene->getBoardState(1) == P010::BoardArrow1Held;
        }
        EXPECT_NEAR(static_cast<double>(good) / draws, c.goodShare, 0.02);
    }
}

TEST_F(P010Test, ComputerMovesByItem)
{
    P010* scene = show(false);
    ASSERT_NE(scene, nullptr);
    // Over many draws each item leads to exactly its two or three outcomes (side 1: outer 1, middle 2).
    struct Case
    {
        ItemType item;
        std::set<int> states;
    } cases[] = {
        {ItemTypeFruit, {P010::BoardArrow1Held, P010::BoardArrow2Held, P010::BoardReleased}},
        {ItemTypeBranch, {P010::BoardArrow2Held, P010::BoardArrow1Held, P010::BoardReleased}},
        {ItemTypeWorm, {P010::BoardArrow2Held, P010::BoardArrow1Held, P010::BoardReleased}},
        {ItemTypeEmpty, {P010::BoardReleased}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        std::set<int> seen;
        // With 200 draws even the rarer moves turn up, and comparing whole sets also catches a
        // move that should not occur. An empty slot must leave the board released in each of them.
        for (int i = 0; i < 200; ++i)
        {
            scene->onArrowTouchEnd(scene->getArrow(1, 1), nullptr);
            scene->onArrowTouchEnd(scene->getArrow(1, 2), nullptr);
            for (int f = 0; f < 3; ++f)
                scene->updateSeesaw(1.0f);
            scene->updateAI(c.item);
            seen.insert(scene->getBoardState(1));
        }
        EXPECT_EQ(seen, c.states);
    }
}

TEST_F(P010Test, ScoreEventsMovePointsAndShowTheirIcon)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    // The scores run on from row to row. After 11, 22 and 23 they stand at 1 and 2; -11 and -12
    // show an error icon without changing them; -13 takes side 1 to 0, and the second -13 shows
    // that a score does not go below 0.
    struct Case
    {
        int payload;
        const char* basket;
        int score1;
        int score2;
        const char* icon;
    } cases[] = {
        {11, "basket_left", 1, 0, "right_red"},
        {22, "basket_center", 1, 1, "right_blue"},
        {23, "basket_center", 1, 2, "right_blue"},
        {-11, "basket_center", 1, 2, "error_red"},
        {-12, "basket_left", 1, 2, "error_red"},
        {-13, "basket_left", 0, 2, "downscore_red"},
        {-13, "basket_left", 0, 2, "downscore_red"},
        {21, "basket_right", 0, 3, "right_blue"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        engine::Node* mark = node(c.basket)->getChildByName("markNode");
        ASSERT_NE(mark, nullptr);
        // Icons of earlier rows may still be on the same basket, as with 22 and 23 in a row, so
        // the count is compared with the one just before the event.
        const size_t before = mark->getChildrenCount();
        sendScore(c.payload);
        ASSERT_EQ(mark->getChildrenCount(), before + 1);
        auto* icon = dynamic_cast<VKSprite*>(mark->getChildren().back());
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->getSpriteFileName().find(c.icon), std::string::npos) << icon->getSpriteFileName();
        m_engine.stepSeconds(0.4f);
        EXPECT_EQ(scene->getScore(1), c.score1);
        EXPECT_EQ(scene->getScore(2), c.score2);
        EXPECT_EQ(scene->getScoreLabel(1)->getString(), std::to_string(c.score1));
    }
    // The icons remove themselves, so a long game does not pile up nodes on the baskets.
    m_engine.stepSeconds(2.5f);
    EXPECT_EQ(node("basket_left")->getChildByName("markNode")->getChildrenCount(), 0u);
}

TEST_F(P010Test, TimerTurnsRedForTheLastTenSecondsThenEndsThePlay)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("twoPlayBtn");
    throughCountDown();
    ASSERT_TRUE(scene->isStarted());
    auto* label = dynamic_cast<engine::Label*>(node("Time"));
    ASSERT_NE(label, nullptr);
    // Half a frame of margin keeps rounding in the summed frame times from deciding whether one
    // more step is taken near 11.
    while (scene->getTimeLeft() > 11.0f + kDt * 0.5f)
        m_engine.step();
    EXPECT_EQ(label->getString(), "11");
    EXPECT_NE(label->getColor(), engine::Color3B(255, 70, 70));
    // Stepping to the very frame of the change matters: the label has just been enlarged to 1.2
    // and shrinks again afterwards, so a fixed wait could miss it.
    while (label->getString() == "11")
        m_engine.step();
    EXPECT_EQ(label->getString(), "10");
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 70, 70));
    EXPECT_TRUE(Common::sound.isPlaying("Common:sfx_05"));
    EXPECT_NEAR(label->getScale(), 1.2f, 0.02f);
    m_engine.stepSeconds(0.99f);
    EXPECT_EQ(label->getString(), "9");
    while (label->getString() != "0")
        m_engine.step();
    EXPECT_TRUE(Common::sound.isPlaying("Common:ding"));
    // Showing "0" does not end the play yet. The end follows within the next second, and from then
    // on the back button is off.
    EXPECT_FALSE(scene->isGameOver());
    m_engine.stepSeconds(1.0f);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_TRUE(Common::sound.isPlaying("Velli:gameset"));
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
    const int score = scene->getScore(1);
    // A catch that lands after the end must not count, or the result could differ from the one
    // shown at the finish.
    sendScore(11);
    m_engine.step();
    EXPECT_EQ(scene->getScore(1), score);
    m_engine.stepSeconds(1.2f);
    EXPECT_EQ(scene->getFinishHearts(), 3);
    EXPECT_FALSE(scene->getArrow(1, 1)->isEnabled());
}

TEST_F(P010Test, HeartsFollowTheResult)
{
    struct Case
    {
        const char* label;
        bool onePlayer;
        int player;
        int computer;
        int hearts;
        // The number in the event is the player's own score, so a loss by 3 to 5 is recorded as
        // lose_3. Two-player games record no result, whoever leads.
        const char* event;
    } cases[] = {
        {"win", true, 5, 3, 3, "p010,win_5"},
        {"loss", true, 3, 5, 2, "p010,lose_3"},
        {"draw", true, 4, 4, 2, "p010,draw_4"},
        {"two players, side 1 ahead", false, 5, 0, 3, nullptr},
        {"two players, side 2 ahead", false, 0, 5, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The recorded actions outlive a scene, so those of the previous case would be counted
        // again.
        m_side.clearActions();
        P010* scene = show();
        ASSERT_NE(scene, nullptr);
        choose(c.onePlayer ? "onePlayBtn" : "twoPlayBtn");
        const int player = scene->getPlayerSide();
        scene->getScoreLabel(player)->setTag(c.player);
        // 3 - player is the other side: 1 for 2, and 2 for 1.
        scene->getScoreLabel(3 - player)->setTag(c.computer);
        scene->gameFinish();
        EXPECT_EQ(scene->getFinishHearts(), c.hearts);
        if (c.event)
            EXPECT_EQ(countAnalytics(c.event), 1);
        else
            EXPECT_EQ(countAnalyticsStarting("p010,"), 0);
        // One light for a winner, two for a draw.
        const bool isDraw = c.player == c.computer;
        EXPECT_EQ(scene->getLight(2) != nullptr, isDraw);
        m_engine.stepSeconds(4.1f);
        EXPECT_TRUE(scene->hasFinishedGame());
    }
}

TEST_F(P010Test, CountDownStartsOnceAndOnlyOnce)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("twoPlayBtn");
    // Both sides' first items asked; one countdown runs.
    EXPECT_FALSE(scene->isStarted());
    // A queue loses its first item when the countdown ends, not when the item is asked for, so
    // both still hold 25 here and 24 afterwards.
    EXPECT_EQ(scene->getQueue(1).size(), 25u);
    EXPECT_EQ(scene->getQueue(2).size(), 25u);
    throughCountDown();
    EXPECT_TRUE(scene->isStarted());
    EXPECT_EQ(scene->getQueue(1).size(), 24u);
    EXPECT_EQ(scene->getQueue(2).size(), 24u);
    // A second finish of the countdown must release nothing, or each side would have two chains of
    // items running at once.
    scene->onCountDownActionFinish();
    EXPECT_EQ(scene->getQueue(1).size(), 24u);
    EXPECT_EQ(scene->getQueue(2).size(), 24u);
}

namespace
{

// Presses the tutorial's target arrow of each step (the player on side 2) once the game has paused for it.
bool pressWhenPaused(engine::TestEngine& engine, P010* scene, int direction, float holdSeconds)
{
    // Waits for at most 300 frames, 5 s of game time. If the pause does not come, the result is
    // false and the caller's assertion stops the test at that step.
    for (int frame = 0; frame < 5 * 60 && !scene->isPaused(); ++frame)
        engine.step();
    if (!scene->isPaused())
        return false;
    const engine::Rect area = scene->getArrow(2, direction)->getCustomizeTouchRect();
    const engine::Vec2 at(area.getMidX(), area.getMidY());
    engine.touchBegan(0, at);
    engine.stepSeconds(holdSeconds);
    engine.touchEnded(0, at);
    engine.step();
    return true;
}

} // namespace

TEST_F(P010Test, LastVoiceThatCannotPlayStillStartsTheCountDown)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("onePlayBtn");
    ASSERT_TRUE(scene->isTutorial());
    // On side 2 the outer arrow is direction 2 and the middle one direction 1. The presses are
    // therefore 2 for the fruit, 1 for the branch and, further down, 1 for the worm.
    ASSERT_TRUE(pressWhenPaused(m_engine, scene, 2, 0.5f));
    ASSERT_TRUE(pressWhenPaused(m_engine, scene, 1, 0.5f));
    // The last voice's row is blocked while another key plays timed.
    SoundTemplate* row = SoundTemplate::Tem("P010:vo_05");
    ASSERT_NE(row, nullptr);
    // The row is shared by whatever plays this sound, so its old value is kept and put back once
    // the voice has been refused.
    const std::string mutex = row->Mutex;
    row->Mutex = "P010:sfx_12";
    Common::sound.play("P010:sfx_12", 100.0f, 0.0f, false, nullptr, 1.0f);
    ASSERT_TRUE(pressWhenPaused(m_engine, scene, 1, 0.6f));
    m_engine.stepSeconds(2.0f);
    row->Mutex = mutex;
    EXPECT_FALSE(scene->isLastVoicePlaying());
    // The refusal is logged once, and the game goes on without waiting for the end of a voice that
    // did not begin. The 4 s after it cover the countdown.
    EXPECT_EQ(m_engine.countLogLines("P010::playLastVoice: not played: P010:vo_05"), 1);
    m_engine.stepSeconds(4.0f);
    EXPECT_TRUE(scene->isStarted());
}

TEST_F(P010Test, TutorialPauseAnswersOnlyItsTargetArrow)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("onePlayBtn");
    // The tutorial's fruit has been released; the computer's slots are empty, nothing falls on its side.
    EXPECT_EQ(scene->getQueue(1).front().type, ItemTypeEmpty);
    // The fruit has already left the player's queue, so the branch of the next tutorial step is at
    // its front.
    EXPECT_EQ(scene->getQueue(2).front().type, ItemTypeBranch);
    EXPECT_TRUE(scene->getQueue(2).front().tutorial);
    EXPECT_FALSE(scene->getArrow(2, 2)->isEnabled());
    for (int frame = 0; frame < 3 * 60 && !scene->isPaused(); ++frame)
        m_engine.step();
    ASSERT_TRUE(scene->isPaused());
    EXPECT_TRUE(Common::sound.isPlaying("P010:vo_02"));
    // The middle arrow is paused with the layout.
    m_engine.tap(hitCentre(2, 1));
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_EQ(scene->getBoardState(2), P010::BoardReleased);
    // The target arrow ends the pause and tips the board with the same touch, so the player need
    // not press twice. The mask over the item goes away with it.
    m_engine.touchBegan(0, hitCentre(2, 2));
    m_engine.step();
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(scene->getBoardState(2), P010::BoardArrow2Held);
    EXPECT_FALSE(scene->getMask(1)->isVisible());
    m_engine.touchEnded(0, hitCentre(2, 2));
}

TEST_F(P010Test, ComputerIgnoresItsEmptyTutorialSlots)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("onePlayBtn");
    ASSERT_TRUE(scene->isTutorial());
    // The computer plays side 1; a decision for its empty slot would let go of the held arrow.
    ASSERT_TRUE(scene->onArrowTouchAble(scene->getArrow(1, 1), nullptr));
    m_engine.stepSeconds(1.8f);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow1Held);
}

TEST_F(P010Test, ItemsWhosePictureBreaksAreEmptySlots)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    choose("twoPlayBtn");
    // Broken pictures in front of the sample ones.
    const std::string folder = m_engine.scratchFolder() + "broken/";
    std::vector<std::string> pictures = {"game/p010_catchfruit/worm.png"};
    for (int n = 1; n <= 6; ++n)
        pictures.push_back("game/p010_catchfruit/fruit/fruit" + std::to_string(n) + ".png");
    for (int n = 1; n <= 3; ++n)
        pictures.push_back("game/p010_catchfruit/fruit/branch" + std::to_string(n) + ".png");
    for (const std::string& picture : pictures)
    {
        const std::string path = folder + picture;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the game looks for the picture.
        std::ofstream(path) << "not a picture";
    }
    // Put in front of the other search paths, the folder hides the good pictures of the same
    // names. This has to happen before the countdown ends, because the first regular items are
    // made then.
    engine::FileUtils::getInstance().addSearchPath(folder, true);
    throughCountDown();
    ASSERT_TRUE(scene->isStarted());
    m_engine.stepSeconds(8.0f);
    // Both chains go on releasing, and nothing falls.
    EXPECT_LE(scene->getQueue(1).size(), 22u);
    EXPECT_LE(scene->getQueue(2).size(), 22u);
    for (engine::Node* child : scene->getSceneLayout()->getChildren())
        EXPECT_EQ(dynamic_cast<FruitSprite*>(child), nullptr);
    // At most 22 of 25 items left means at least 3 released on each side, and 2 x 3 gives the 6
    // log lines.
    EXPECT_GE(m_engine.countLogLines("P010::createFruit: item not made"), 6);
}

class P010WideTest : public P010Test
{
protected:
    P010WideTest() : P010Test(engine::Size(1536.0f, 768.0f)) {}
};

TEST_F(P010WideTest, HitAreasAndTheTimeBoardFollowTheCentredLayout)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    // The layout is 1363 wide and centred on the 1536 screen, which moves it right by 173 / 2 =
    // 86.5.
    const float offset = (1536.0f - 1363.0f) * 0.5f;
    choose("twoPlayBtn");
    throughCountDown();
    ASSERT_TRUE(scene->isStarted());
    // A touch where the hit area would be without the offset misses; its world centre presses.
    engine::Node* hitboard = node("hitboard1_1");
    // The bounding box is in the layout's own coordinates. Its left edge plus 5 is thus still 81.5
    // short of the hit area on the screen, and the touch misses.
    const engine::Rect layoutArea = hitboard->getBoundingBox();
    m_engine.touchBegan(0, engine::Vec2(layoutArea.getMinX() + 5.0f, layoutArea.getMidY()));
    m_engine.step();
    EXPECT_EQ(scene->getBoardState(1), P010::BoardReleased);
    m_engine.touchEnded(0, engine::Vec2(layoutArea.getMinX() + 5.0f, layoutArea.getMidY()));
    const engine::Vec2 centre(layoutArea.getMidX() + offset, layoutArea.getMidY());
    EXPECT_EQ(hitboard->convertToWorldSpace(engine::Vec2(75.0f, 65.0f)), centre);
    m_engine.touchBegan(0, centre);
    m_engine.step();
    EXPECT_EQ(scene->getBoardState(1), P010::BoardArrow1Held);
    m_engine.touchEnded(0, centre);
    // The time board keeps its distance from the right edge of the screen.
    engine::Node* timeBoard = node("TimeBoard");
    const float fromRight = 1536.0f - timeBoard->getParent()->convertToWorldSpace(timeBoard->getPosition()).x;
    // The board sits at x 1213 in the 1363 wide layout, 150 from the right edge. On the wider
    // screen it must keep those 150 instead of moving with the centred layout.
    EXPECT_NEAR(fromRight, 1363.0f - 1213.0f, 1.0f);
}

namespace
{

// The overlay's alpha at a point of its own pixel space (origin bottom left); -1 without GL.
int overlayAlpha(P010* scene, const engine::Vec2& pixel)
{
    engine::RenderTexture* overlay = scene->getOverlay();
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!overlay || !renderer)
        return -1;
    // The overlay's drawing is queued, so the renderer has to run before the texture is read back.
    renderer->render();
    engine::Image* image = overlay->createImage();
    if (!image)
        return -1;
    const int x = static_cast<int>(pixel.x);
    // Image rows count from the top while the point counts from the bottom. In an image 768 high,
    // y 300 is row 768 - 1 - 300 = 467.
    const int row = image->getHeight() - 1 - static_cast<int>(pixel.y);
    if (x < 0 || x >= image->getWidth() || row < 0 || row >= image->getHeight())
        return -1;
    // Four bytes a pixel with alpha as the last. In an image 1363 wide, x 20 in row 467 is byte
    // (467 x 1363 + 20) x 4 + 3 = 2546167.
    return image->getData()[(row * image->getWidth() + x) * 4 + 3];
}

bool hasGL()
{
    return engine::Director::getInstance()->getRenderer() != nullptr;
}

} // namespace

class P010OverlayTest : public P010Test, public ::testing::WithParamInterface<float>
{
protected:
    // GetParam is static, so it can be used for the base class here. The view is made after the
    // engine set up by that base and, as a member, is destroyed before it.
    P010OverlayTest()
        : P010Test(engine::Size(GetParam(), 768.0f)),
          m_view(engine::GLView::createHeadless(engine::Size(GetParam(), 768.0f)))
    {
    }

    std::unique_ptr<engine::GLView> m_view;
};

TEST_P(P010OverlayTest, MasksLightTheItemAndTheArrowThroughTheVeil)
{
    GameManager::getInstance()->setIsfirstPlayP010(true);
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    if (!m_view || !hasGL())
        VELLI_SKIP_WITHOUT_GL();
    ASSERT_NE(scene->getOverlay(), nullptr);
    choose("onePlayBtn");
    for (int frame = 0; frame < 3 * 60 && !scene->isPaused(); ++frame)
        m_engine.step();
    ASSERT_TRUE(scene->isPaused());
    m_engine.stepSeconds(0.6f);
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    // The fruit, below the branch released in the same tick as the pause.
    VKSprite* fruit = nullptr;
    for (engine::Node* child : scene->getSceneLayout()->getChildren())
    {
        auto* item = dynamic_cast<FruitSprite*>(child);
        if (item && (!fruit || item->getPositionY() < fruit->getPositionY()))
            fruit = item;
    }
    ASSERT_NE(fruit, nullptr);
    VKSprite* arrow = scene->getArrow(2, 2);
    // World positions less the visible origin give the overlay's own pixel space, in which
    // overlayAlpha reads.
    const engine::Vec2 itemAt = fruit->getParent()->convertToWorldSpace(fruit->getPosition()) - origin;
    const engine::Vec2 arrowAt = arrow->getParent()->convertToWorldSpace(arrow->getPosition()) - origin;
    EXPECT_NEAR(itemAt.y, 358.0f, 2.0f);
    const int itemHole = overlayAlpha(scene, itemAt);
    const int arrowHole = overlayAlpha(scene, arrowAt);
    // The lower bound is needed because overlayAlpha gives -1 on failure, which would pass as a
    // hole below 40.
    EXPECT_GE(itemHole, 0);
    EXPECT_LT(itemHole, 40);
    EXPECT_GE(arrowHole, 0);
    EXPECT_LT(arrowHole, 40);
    // Away from the holes the veil has 60 % opacity: 0.6 x 255 = 153. The second point, 180 above
    // the fruit, shows that the hole ends there and does not open the whole column.
    EXPECT_NEAR(overlayAlpha(scene, engine::Vec2(20.0f, 384.0f)), 153, 3);
    EXPECT_NEAR(overlayAlpha(scene, itemAt + engine::Vec2(0.0f, 180.0f)), 153, 3);
}

TEST_P(P010OverlayTest, FinishSpotlightStandsOnTheWinner)
{
    P010* scene = show();
    ASSERT_NE(scene, nullptr);
    if (!m_view || !hasGL())
        VELLI_SKIP_WITHOUT_GL();
    ASSERT_NE(scene->getOverlay(), nullptr);
    choose("twoPlayBtn");
    // 4 to 0 makes side 2 the winner, so the light belongs on npc2 while npc1 stays under the
    // darker finish veil of 0.8 x 255 = 204.
    scene->getScoreLabel(2)->setTag(4);
    scene->gameFinish();
    m_engine.stepSeconds(1.7f);
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const auto seatX = [this, &origin](const char* seat) {
        engine::Node* marker = node(seat);
        return marker->getParent()->convertToWorldSpace(marker->getPosition()).x - origin.x;
    };
    const int spot = overlayAlpha(scene, engine::Vec2(seatX("npc2"), 300.0f));
    EXPECT_GE(spot, 0);
    EXPECT_LT(spot, 40);
    EXPECT_NEAR(overlayAlpha(scene, engine::Vec2(seatX("npc1"), 300.0f)), 204, 3);
}

// At 1363 the layout fills the screen; at 1536 it is shifted by 86.5. The second width catches a
// hole drawn at layout instead of screen coordinates.
INSTANTIATE_TEST_SUITE_P(Screens, P010OverlayTest, ::testing::Values(1363.0f, 1536.0f));
