/*
 * Drives the car-choice step of the P008 scene: the starting car, the level ring, sliding along
 * the row, the lock board and the choice itself. A test fills the store before show(), because the
 * starting car and the ring depend on what is stored. It then steps the engine's clock, in most
 * cases past the intro slide, and sends taps, swipes or direct slideMoveCar calls. Results are
 * read from data() and from the screen positions of the car nodes, so the recorded car and the
 * visible row are checked against each other.
 */
#include "game/minigames/carworkshop/P008.h"

#include "P008TestSupport.h"

#include "platform/nodes/Label.h"
#include "platform/nodes/ProgressTimer.h"

#include <cmath>

namespace
{

using p008_test::P008Test;
using p008_test::store;

// Where the car node of a car stands on screen; the middle of the 1363-wide window is 681.5.
float carScreenX(engine::Node* row, int car)
{
    // The position is in the parent's space, so the parent does the conversion. A missing row or
    // car gives -1, which is far from the middle and fails a centring check.
    engine::Node* node = row ? row->getChildByName("car" + std::to_string(car)) : nullptr;
    return node ? node->getParent()->convertToWorldSpace(node->getPosition()).x : -1.0f;
}

struct StartCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    int gameLevel;
    int hearts;
    std::map<std::string, std::string> changes;
    std::vector<std::string> removed;
    int expectedCar;
    float expectedRing;
    bool expectsLog;
};

class P008StartTest : public P008Test, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(P008StartTest, StartsAtTheRightCarWithTheRightRing)
{
    const StartCase& c = GetParam();
    store().setIntegerForKey("gameLevel", c.gameLevel);
    store().setIntegerForKey("heartNum", c.hearts);
    writeStore(c.changes, c.removed);
    ASSERT_NE(show(), nullptr);
    // Long enough for the intro slide to end: at 0.25 s a slide is still refused, at 0.6 s it is
    // allowed.
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(data()->getCurMoveCarID(), c.expectedCar);
    EXPECT_NEAR(m_scene->getLevelRing()->getPercentage(), c.expectedRing, 0.01f);
    EXPECT_NEAR(carScreenX(node("carSelect"), c.expectedCar), 681.5f, 0.5f);
    // Compares two booleans, so a warning that appears for a good stored car fails just like one
    // that is absent for a bad one.
    EXPECT_EQ(m_engine.countLogLines("is not 1 to 5, car 1 is used") > 0, c.expectsLog);
    EXPECT_TRUE(m_scene->isSlideAllowed());
}

// The ring depends on level as well as hearts: 6 hearts at level 1 fill 40, but 15 at level 3 only
// 30, and level 5 is full with 3. With playerLevel stored as 5 beside gameLevel 5, the stored car
// 2 is kept; with gameLevel 3 alone, the row starts at car 3. A car index that is absent or out of
// range falls back to car 1.
INSTANTIATE_TEST_SUITE_P(
    Starts, P008StartTest,
    ::testing::Values(StartCase{"level1_sixHearts", 1, 6, {}, {}, 1, 40.0f, false},
                      StartCase{"level1_noHearts", 1, 0, {}, {}, 1, 0.0f, false},
                      StartCase{"level5_fullRing", 5, 3, {{"playerLevel", "5"}, {"curcarIndex", "2"}}, {}, 2, 100.0f,
                                false},
                      StartCase{"levelRoseTo3", 3, 15, {}, {}, 3, 30.0f, false},
                      StartCase{"noStoredCar", 1, 6, {}, {"curcarIndex"}, 1, 40.0f, true},
                      StartCase{"storedCar7", 1, 6, {{"curcarIndex", "7"}}, {}, 1, 40.0f, true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.label); });

TEST_F(P008Test, SlideDuringTheIntroSlideIsRefusedAndTheRowEndsCentred)
{
    store().setIntegerForKey("gameLevel", 3);
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.25f);
    EXPECT_FALSE(m_scene->isSlideAllowed());
    // Must be dropped, not queued. The extra second below would reveal a late slide as car 4 or as
    // a row off centre.
    m_scene->slideMoveCar(ZRP008EnumClass::MoveNext);
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(data()->getCurMoveCarID(), 3);
    EXPECT_NEAR(carScreenX(node("carSelect"), 3), 681.5f, 0.5f);
}

TEST_F(P008Test, LockBoardFollowsTheSlides)
{
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    // The spelling is the node's real name and also that of its picture files, so it has to match
    // here.
    auto* board = dynamic_cast<VKSprite*>(node("lcoklevel"));
    ASSERT_NE(board, nullptr);
    auto* text = dynamic_cast<engine::Label*>(board->getChildByName("Text"));
    ASSERT_NE(text, nullptr);

    // Open to locked: the board shows car 2's level and the screen dims.
    tapNode(node("arrowRight"));
    EXPECT_EQ(data()->getCurMoveCarID(), 2);
    EXPECT_EQ(board->getSpriteFileName(), "game/p008_car/ui/lcoklevel2.png");
    EXPECT_EQ(text->getString(), "Unlocks at level 2");
    EXPECT_EQ(node("mask")->getOpacity(), 153);

    // Locked to locked: the picture swaps only once the board has shrunk.
    m_engine.tap(centreOf(node("arrowRight")));
    // Stops in the middle of the change, when the old picture must still show; 0.65 s after the
    // tap the new one is in place.
    m_engine.stepSeconds(0.15f);
    EXPECT_EQ(board->getSpriteFileName(), "game/p008_car/ui/lcoklevel2.png");
    m_engine.stepSeconds(0.5f);
    EXPECT_EQ(board->getSpriteFileName(), "game/p008_car/ui/lcoklevel3.png");
    EXPECT_EQ(text->getString(), "Unlocks at level 3");
    EXPECT_EQ(node("mask")->getOpacity(), 153);

    // Locked to open: board gone, mask fades out.
    tapNode(node("arrowLeft"));
    // Two slides lead from car 3 back to car 1. Car 2 between them is locked, so only the second
    // one opens the board's lock state.
    tapNode(node("arrowLeft"));
    EXPECT_EQ(data()->getCurMoveCarID(), 1);
    EXPECT_EQ(board->getOpacity(), 0);
    EXPECT_EQ(text->getOpacity(), 0);
    EXPECT_EQ(node("mask")->getOpacity(), 0);

    // Nothing before car 1.
    m_scene->slideMoveCar(ZRP008EnumClass::MovePrevious);
    // A refused slide at the end of the row must not leave sliding blocked, or no later slide
    // could start.
    EXPECT_TRUE(m_scene->isSlideAllowed());
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(data()->getCurMoveCarID(), 1);
}

TEST_F(P008Test, SlideTowardsCarFiveStopsThere)
{
    store().setIntegerForKey("gameLevel", 5);
    // playerLevel equals gameLevel, so the stored car 5 decides where the row starts.
    writeStore({{"playerLevel", "5"}, {"curcarIndex", "5"}});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    ASSERT_EQ(data()->getCurMoveCarID(), 5);
    EXPECT_FALSE(node("arrowRight")->isVisible());
    // The right arrow is hidden at the last car, so the slide is asked for directly.
    m_scene->slideMoveCar(ZRP008EnumClass::MoveNext);
    EXPECT_TRUE(m_scene->isSlideAllowed());
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(data()->getCurMoveCarID(), 5);
}

// One long swipe slides one car, wherever it starts: the root, a car body or an arrow.
TEST_F(P008Test, LongSwipeSlidesExactlyOnce)
{
    writeStore({});
    struct Case
    {
        const char* label;
        // Picks where the finger goes down: 0 is a point on the root, 1 the current car's body, 2
        // the right arrow.
        int start;
    };
    const Case cases[] = {{"root", 0}, {"car body", 1}, {"arrow", 2}};
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Read again for each case, because the scene is kept: the three swipes start at cars 1, 2
        // and 3 and so stay clear of the end of the row.
        const int before = data()->getCurMoveCarID();
        ZRCarDeco* car = m_scene->getCars()->getCarByID(before);
        engine::Vec2 at = c.start == 0 ? engine::Vec2(681.5f, 620.0f)
                        : c.start == 1 ? centreOf(car->getCar())
                                       : centreOf(node("arrowRight"));
        // Sixty moves of 4 to the left make 240 in one touch. Many of those moves come after the
        // slide has begun, and none may start another.
        at = pressAndMove(at, engine::Vec2(-4.0f, 0.0f), 60);
        m_engine.touchEnded(1, at);
        m_engine.stepSeconds(0.6f);
        EXPECT_EQ(data()->getCurMoveCarID(), before + 1);
    }
}

TEST_F(P008Test, LockedCarIgnoresTapsSilently)
{
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    tapNode(node("arrowRight"));
    ASSERT_EQ(data()->getCurMoveCarID(), 2);
    // Only the current car and its neighbours take touches.
    EXPECT_TRUE(m_scene->getCars()->getCarByID(1)->getCar()->isEnabled());
    EXPECT_TRUE(m_scene->getCars()->getCarByID(3)->getCar()->isEnabled());
    EXPECT_FALSE(m_scene->getCars()->getCarByID(4)->getCar()->isEnabled());
    m_engine.tap(centreOf(m_scene->getCars()->getCarByID(2)->getCar()));
    // Checked before time moves on, since a short sound could have ended by then.
    EXPECT_FALSE(Common::sound.isPlaying("Common:01"));
    // Longer than the roughly 1.56 s that a successful choice takes, so a delayed change of step
    // would be seen.
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectCar);
    EXPECT_EQ(data()->getCurSelectCarID(), 0);
}

TEST_F(P008Test, ChosenCarStaysTheOthersDriveAwayAndStepTwoFollows)
{
    writeStore({});
    // Level 2 starts the row at car 2, which has neighbours on both sides to drive away.
    store().setIntegerForKey("gameLevel", 2);
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    ASSERT_EQ(data()->getCurMoveCarID(), 2);
    engine::Node* row = node("carSelect");
    // Taken before the tap, as the drive is measured from these resting places.
    const float firstX = carScreenX(row, 1);
    const float thirdX = carScreenX(row, 3);
    m_engine.tap(centreOf(m_scene->getCars()->getCarByID(2)->getCar()));
    m_engine.stepSeconds(1.5f);
    // At 1.5 s the drive is not over, so the step must not have changed yet.
    EXPECT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectCar);
    // 0.36 s bounce, 0.2 s, 1 s drive; each chained action starts a frame after the one before.
    m_engine.stepSeconds(0.15f);
    EXPECT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectColor);
    EXPECT_EQ(data()->getCurSelectCarID(), 2);
    // Cars before the chosen one leave to the left and cars after it to the right, 1000 each,
    // while the chosen one stays centred.
    EXPECT_NEAR(carScreenX(row, 1), firstX - 1000.0f, 0.5f);
    EXPECT_NEAR(carScreenX(row, 2), 681.5f, 0.5f);
    EXPECT_NEAR(carScreenX(row, 3), thirdX + 1000.0f, 0.5f);
}

} // namespace
