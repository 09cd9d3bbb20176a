/*
 * Drives the car workshop minigame from the outside, mostly with simulated touches, and checks the
 * game step, the car on show and the stored data after each action. The steps are strictly
 * chained: a choice is made, pressNext moves on, and the next assertion on the game step stops the
 * test if the chain is broken. The parameterised test opens the scene directly and covers both
 * answers at the end. The second test enters through the loading screen and follows the result
 * back to the main map.
 */
#include "game/minigames/carworkshop/P008.h"

#include "P008TestSupport.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKLayer.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/mainmap/ZRCarData.h"
#include "game/mainmap/ZRCarStruct.h"
#include "game/minigames/carworkshop/HDrawLine.h"
#include "platform/nodes/ProgressTimer.h"

#include <cmath>

namespace
{

using p008_test::P008Test;
using p008_test::store;

using minigametest::findShown;

// One way to end the game. The label names the test, the button is the node looked up for the
// final touch, and the flag is the value GameManager must hold after the press.
struct Answer
{
    const char* label;
    const char* button;
    bool isVelliInCar;
};

class P008PlayTest : public P008Test, public ::testing::WithParamInterface<Answer>
{
};

// The whole game by touch: choose, paint, wheels, stickers, decorations, finish; either answer.
TEST_P(P008PlayTest, PlaysByTouchToThreeHearts)
{
    const Answer answer = GetParam();
    writeStore({});
    ASSERT_NE(show(), nullptr);
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectCar);
    EXPECT_EQ(data()->getCurMoveCarID(), 1);
    EXPECT_FALSE(node("arrowLeft")->isVisible());
    EXPECT_NEAR(m_scene->getLevelRing()->getPercentage(), 40.0f, 0.01f);

    // A locked car 2, then back to car 1 and choose it.
    tapNode(node("arrowRight"));
    EXPECT_EQ(data()->getCurMoveCarID(), 2);
    EXPECT_EQ(node("mask")->getOpacity(), 153);
    tapNode(node("arrowLeft"));
    EXPECT_EQ(data()->getCurMoveCarID(), 1);
    chooseCar();
    ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectColor);
    EXPECT_EQ(data()->getCurSelectCarID(), 1);
    // The same car object is kept through the later steps, so the file names and counts below show
    // changes made in place.
    ZRCarDeco* car = m_scene->getSelectedCar();
    ASSERT_NE(car, nullptr);

    // Colours: a tap, then a drop on the body.
    tapItem(3);
    EXPECT_EQ(data()->geSelectCarColor(), 3);
    EXPECT_EQ(car->getCar()->getSpriteFileName(), "game/p008_car/car/car1/car1_3.png");
    // The item is scrolled into view first because its world position, read on the next line, is
    // where the drag starts.
    bringIntoView(2);
    dragItem(worldOf(display(2)), centreOf(car->getCar()));
    EXPECT_EQ(data()->geSelectCarColor(), 2);
    EXPECT_EQ(car->getCar()->getSpriteFileName(), "game/p008_car/car/car1/car1_2.png");
    pressNext();
    ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectWheel);

    // Wheels: taps go front, back; a drop on the front wheel.
    tapItem(2);
    EXPECT_EQ(data()->getCurSelectFrontWheelId(), 2);
    tapItem(3);
    EXPECT_EQ(data()->getCurSelectBackWheelId(), 3);
    bringIntoView(1);
    // The place of the drop decides the wheel here: the front goes from 2 to 1, while the back
    // keeps the 3 from the second tap.
    dragItem(worldOf(display(1)), worldOf(car->getFrontWheel()));
    EXPECT_EQ(data()->getCurSelectFrontWheelId(), 1);
    EXPECT_EQ(car->getFrontWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel1.png");
    pressNext();
    ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectPaster);

    // Stickers: a drop on the body selects the new one.
    EXPECT_EQ(p008_test::stickerCount(car), 2);
    bringIntoView(2);
    dragItem(worldOf(display(2)), centreOf(car->getCar()));
    EXPECT_EQ(p008_test::stickerCount(car), 3);
    ASSERT_NE(m_scene->getSelectedSticker(), nullptr);
    EXPECT_TRUE(m_scene->getFrameLine()->isVisible());
    tapAt(engine::Vec2(681.5f, 620.0f));
    EXPECT_EQ(m_scene->getSelectedSticker(), nullptr);
    pressNext();
    ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepSelectDeco);

    // Decorations: the first tap goes to point 1.
    tapItem(1);
    // The point carries its record as a user object. The cast gives null if there is no record or
    // it has another type, hence the assertion before it is read.
    auto* point = dynamic_cast<ZRCarStruct::carDecoPointLayerInfo*>(car->getDecoPointByID(1)->getUserObject());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->decoId, 1);
    pressNext(0.1f);
    ASSERT_EQ(data()->getGameStep(), ZRP008EnumClass::GameStepOver);

    // Saved at once.
    ZRCarData saved;
    // Read before the clock moves on by 2.7 seconds, so the save cannot depend on that wait. Later
    // choices win: colour 2 replaced 3 and front wheel 1 replaced 2. The sticker count is the 2
    // present at the start plus the one dropped.
    EXPECT_EQ(saved.getSelectCurCar(), 1);
    EXPECT_EQ(saved.getGameLevel(), 1);
    EXPECT_EQ(saved.getCarColorByCarId(1), 2);
    EXPECT_EQ(saved.getFrontWheelID(1), 1);
    EXPECT_EQ(saved.getBackWheelID(1), 3);
    EXPECT_EQ(saved.getDecoIdByIndex(1, 1), 1);
    // Nothing was put on point 3 in this test, so a decoration that was already there must survive
    // the save.
    EXPECT_EQ(saved.getDecoIdByIndex(1, 3), 12);
    EXPECT_EQ(saved.getPaterNum(1), 3);

    m_engine.stepSeconds(2.7f);
    VKButton* button = dynamic_cast<VKButton*>(node(answer.button));
    ASSERT_NE(button, nullptr);
    // The touch is split in two to check what happens between press and release: the chosen car
    // and the answer are already recorded while the finger is down. The finish and the popup are
    // checked after the release.
    m_engine.touchBegan(1, centreOf(button));
    m_engine.step();
    EXPECT_EQ(store().getIntegerForKey("curDecoCarID", 0), 1);
    EXPECT_EQ(GameManager::getInstance()->isVelliInCar(), answer.isVelliInCar);
    m_engine.touchEnded(1, centreOf(button));
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(m_scene->hasFinishedGame());
    P021* popup = findShown<P021>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, P008PlayTest,
                         ::testing::Values(Answer{"ok", "ok", true}, Answer{"cancel", "cancel", false}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.label); });

// From the scene switch into the workshop, through the game to the finish popup, and back to the main map
// with the car and the hearts left behind.
TEST_F(P008Test, SwitchedToPlayedAndBackOnTheMainMap)
{
    minigametest::ensureMainMap();
    writeStore({});
    // The flag is static and outlives a test, so it is cleared here to let the wait below judge
    // this switch alone.
    Loading::s_isLoading = false;
    m_scene = enterThroughLoading<P008>(GameNumberCarWorkshop, [](P008*) { return true; }, 10.0f);
    ASSERT_NE(m_scene, nullptr);
    stepUntil([] { return !Loading::s_isLoading; });
    m_engine.stepSeconds(0.6f);

    chooseCar();
    // The counter is not used in the body; it gives four presses, one each for colour, wheels,
    // stickers and decorations, which are passed without changing anything.
    for (int step = 3; step <= 6; ++step)
    {
        m_engine.stepSeconds(0.6f);
        pressNext();
    }
    m_engine.stepSeconds(1.0f);
    tapNode(node("ok"));
    P021* popup = findShown<P021>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), 3);
    popup->onOkButtonClick(nullptr, nullptr);
    EXPECT_TRUE(stepUntil([] { return minigametest::isMainMapShown(); }, 15.0f));
    EXPECT_EQ(GameManager::getInstance()->getCurDecoCarId(), 1);
    EXPECT_TRUE(GameManager::getInstance()->isVelliInCar());
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    // The main map has taken over, so nothing after this may reach the old scene through the
    // fixture.
    m_scene = nullptr;
}

} // namespace
