/*
 * Runs the hall car on a small map with a river across it, from construction through driving,
 * crossing and engine idling. Each test calls build, which stores a car id, loads the map, puts
 * the car on the left bank and starts the scene. The test then gives an order and steps the
 * engine. The look on land or in the river shows in the clip layer's height and clipping, and each
 * switch also sends a custom event that the fixture records. Map and game state live in
 * singletons, so they are torn down after each build.
 */
#include "game/mainmap/HallCar.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/GameManager.h"
#include "game/core/TiledMapHelper.h"
#include "platform/actions/ActionInstant.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/nodes/RenderTexture.h"
#include "platform/nodes/Sprite.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/game/mainmap/data/";

// Map points of the 12 x 4 crossing fixture with the car's landings on row 2.
const Vec2 kLeftBank(48, 48);
// Points are centres of 32-point tiles: column 4 gives 4 * 32 + 16 = 144. Ports and boat points
// sit on neighbouring tiles, 32 apart.
const Vec2 kLeftPort(144, 48);
const Vec2 kLeftBoat(176, 48);
const Vec2 kRightBoat(208, 48);
const Vec2 kRightPort(240, 48);
// One tile off the landing row, so the last leg has to turn after leaving the port.
const Vec2 kRightBank(336, 80);

class HallCarTest : public ::testing::Test
{
protected:
    void build(int storedCarId)
    {
        // Must be written before the car is created, because HallCar::create(-1) takes its id from
        // the store.
        engine::KeyValueStore::getInstance().setIntegerForKey("curDecoCarID", storedCarId);
        // The map has to be loaded before the layer below asks for its size.
        GameManager::getInstance()->createMainMap(kData + "car_crossing.tmx");
        auto* scene = engine::Scene::create();
        layer = engine::Node::create();
        layer->setContentSize(TiledMapHelper::getInstance()->getMapSize());
        scene->addChild(layer);
        car = HallCar::create(-1);
        car->setPosition(kLeftBank);
        layer->addChild(car);
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "carInLandNotifi", [this](engine::EventCustom* event) {
                // The number travels in the pointer value itself, 0 for river and 1 for land, so
                // it is cast back and must not be dereferenced.
                notifications.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(event->getUserData())));
            });
        engine.runScene(scene);
    }

    // The destructor body runs before the members are destroyed, so the game manager goes while
    // the engine is still alive.
    ~HallCarTest() override { GameManager::destroy(); }

    // Declared first so that it is destroyed last. The layer and car pointers below own nothing;
    // the nodes hang in the scene.
    engine::TestEngine engine;
    engine::Node* layer = nullptr;
    HallCar* car = nullptr;
    std::vector<int> notifications;
};

} // namespace

TEST_F(HallCarTest, BuildsTheStoredCarAndCarOneForABadId)
{
    const struct
    {
        const char* label;
        int stored;
        int built;
    } cases[] = {{"car 5", 5, 5}, {"car 1", 1, 1}, {"stored 9", 9, 1}, {"stored 0", 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        build(c.stored);
        EXPECT_EQ(car->getCarId(), c.built);
        // An id outside 1 to 5 is reported once and replaced by car 1; a valid id must log
        // nothing.
        EXPECT_EQ(engine.countLogLines("is not 1 to 5"), c.stored == c.built ? 0 : 1);
        ASSERT_TRUE(car->getCarBodyLayer());
        // Body and wheel must both hang under the clip layer, since that is the node lowered and
        // clipped in the river.
        EXPECT_EQ(car->getCarBodyLayer()->getParent(), car->getClipLayer());
        ASSERT_TRUE(car->getFrontWheel());
        EXPECT_EQ(car->getFrontWheel()->getParent(), car->getClipLayer());
        EXPECT_EQ(car->direction, MoveBase::DirectionRight);
        ASSERT_TRUE(car->getSeatedVelli());
        EXPECT_FALSE(car->getSeatedVelli()->isVisible());
        // Needed inside the loop because the next pass builds a new map; the fixture's destructor
        // then calls it once more.
        GameManager::destroy();
    }
}

TEST_F(HallCarTest, StoredStickersArePlaced)
{
    build(1);
    // The sample store gives car 1 two stickers of paster 3.
    const std::vector<engine::Sprite*>& stickers = car->getStickers();
    // Sticker checks need a render texture, and without GL none can be created, so the test is
    // skipped rather than failed.
    if (!engine::RenderTexture::create(4, 4))
        GTEST_SKIP() << "no GL";
    ASSERT_EQ(stickers.size(), 2u);
    EXPECT_EQ(stickers[1]->getPosition(), Vec2(30, 12));
    EXPECT_EQ(stickers[1]->getScaleX(), 0.5f);
    EXPECT_EQ(stickers[1]->getRotationSkewX(), 15.0f);
}

TEST_F(HallCarTest, LegTakesLengthOverLandVelocity)
{
    build(1);
    // The sample store's land velocity is 300: three tiles (96 points) take 0.32 s.
    ASSERT_TRUE(car->findPath(kLeftPort, nullptr));
    EXPECT_EQ(car->getMoveSpeed(), 300.0f);
    EXPECT_TRUE(car->isMoving());
    EXPECT_NE(car->getFrontWheel()->getNumberOfRunningActions(), 0);
    // 0.3 s falls just short of the 0.32 s leg and the next 0.05 s passes it, which pins the
    // duration from both sides.
    engine.stepSeconds(0.3f);
    EXPECT_TRUE(car->isMoving());
    engine.stepSeconds(0.05f);
    EXPECT_FALSE(car->isMoving());
    EXPECT_EQ(car->getPosition(), kLeftPort);
    EXPECT_EQ(car->getFrontWheel()->getNumberOfRunningActions(), 0);
}

TEST_F(HallCarTest, CrossingSinksAndSurfacesOnce)
{
    build(1);
    int arrivals = 0;
    ASSERT_TRUE(car->findPath(kRightBank, engine::CallFunc::create([&arrivals]() { ++arrivals; })));
    EXPECT_FALSE(car->canBreakMoving());
    bool wasRefusedMidJump = false;
    // The frame limit turns a car that never arrives into a failed check instead of an endless
    // loop.
    for (int frame = 0; frame < 600 && arrivals == 0; ++frame)
    {
        engine.step();
        // While the jump action runs, a new destination must be turned down. After the first
        // refusal the flag stops further requests.
        if (car->getActionByTag(MoveBase::kTagJump) && !wasRefusedMidJump)
            wasRefusedMidJump = !car->findPath(kLeftBank, nullptr);
        // By the far landing the sinking must be finished, so the layer stands at full river
        // depth.
        if (car->getPosition() == kRightBoat && car->isInRiver())
        {
            EXPECT_EQ(car->getClipLayer()->getPositionY(), HallCar::kRiverDepth);
        }
    }
    EXPECT_TRUE(wasRefusedMidJump);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(car->getPosition(), kRightBank);
    EXPECT_FALSE(car->isInRiver());
    EXPECT_EQ(notifications, (std::vector<int>{0, 1}));
    // The surfacing takes 0.5 s and may outlast the short drive ashore.
    engine.stepSeconds(0.5f);
    EXPECT_EQ(car->getClipLayer()->getPositionY(), 0.0f);
    EXPECT_FALSE(car->getClipLayer()->isClipAreaEnabled());
    EXPECT_EQ(car->getFrontWheel()->getNumberOfRunningActions(), 0);
}

TEST_F(HallCarTest, LookSwitchesOnlyOnChange)
{
    build(1);
    // The car starts on land, so this call changes nothing and must send no event. Of the five
    // calls only the first carInRiver and the first carInLand(true) switch the look, giving {0,
    // 1}.
    car->carInLand(false);
    car->carInRiver(false);
    car->carInRiver(true);
    // No time has been stepped since the switch, so the car must be at full depth at once.
    EXPECT_EQ(car->getClipLayer()->getPositionY(), HallCar::kRiverDepth);
    EXPECT_TRUE(car->getClipLayer()->isClipAreaEnabled());
    car->carInLand(true);
    car->carInLand(true);
    engine.stepSeconds(0.6f);
    EXPECT_EQ(car->getClipLayer()->getPositionY(), 0.0f);
    EXPECT_EQ(notifications, (std::vector<int>{0, 1}));
}

TEST_F(HallCarTest, FacingFlipsTheWholeCar)
{
    build(1);
    car->setScale(0.8f);
    car->changeDirection(MoveBase::DirectionLeft);
    EXPECT_FLOAT_EQ(car->getScaleX(), -0.8f);
    // Asking for the same side again must not flip the sign back: -0.8 stays -0.8, and the size is
    // kept throughout.
    car->changeDirection(MoveBase::DirectionLeft);
    EXPECT_FLOAT_EQ(car->getScaleX(), -0.8f);
    car->changeDirection(MoveBase::DirectionRight);
    EXPECT_FLOAT_EQ(car->getScaleX(), 0.8f);
}

TEST_F(HallCarTest, EngineBobsTheBodyOnly)
{
    build(1);
    car->engineStart();
    EXPECT_TRUE(car->getSeatedVelli()->isVisible());
    const Vec2 wheelAt = car->getFrontWheel()->getPosition();
    engine.stepSeconds(0.3f);
    // The body goes down 5 points in about 0.3 s and is back after 0.6 s; the tolerance absorbs
    // frame rounding.
    EXPECT_NEAR(car->getCarBodyLayer()->getPositionY(), -5.0f, 0.6f);
    engine.stepSeconds(0.3f);
    EXPECT_NEAR(car->getCarBodyLayer()->getPositionY(), 0.0f, 0.6f);
    EXPECT_EQ(car->getFrontWheel()->getPosition(), wheelAt);
    // Stops the bob partway through a swing, so engineEnd has to put the body back at 0 itself.
    engine.stepSeconds(0.15f);
    car->engineEnd();
    EXPECT_EQ(car->getCarBodyLayer()->getPositionY(), 0.0f);
    EXPECT_FALSE(car->getSeatedVelli()->isVisible());
    // More time shows that no bobbing action survived to move the body again.
    engine.stepSeconds(0.5f);
    EXPECT_EQ(car->getCarBodyLayer()->getPositionY(), 0.0f);
}
