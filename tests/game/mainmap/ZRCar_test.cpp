/*
 * Builds ZRCar objects under a plain holder node and checks the pictures, places, layers and wheel
 * spin that result. Control follows the order the car needs: init makes the body layer, the holder
 * adopts it, and addOtherCarElement then puts the window and grass into that layer and the wheels
 * and shadow beside it in the holder. One test breaks this order on purpose, and others use bad
 * ids or missing pictures, to show that the car logs and carries on.
 */
#include "game/mainmap/ZRCar.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "platform/actions/Action.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Vec2;

// A car built as its owners build it: the body layer added to a holder before the other parts.
struct BuiltCar
{
    // The holder is retained because create returns an autoreleased node and not every test puts
    // it in a scene. The body layer must be added before addOtherCarElement, which finds the node
    // for wheels and shadow through the layer's parent.
    explicit BuiltCar(int carId, int colour = 1, int frontWheel = 1, int backWheel = 2)
    {
        holder = engine::Node::create();
        holder->retain();
        car.init(carId, colour);
        holder->addChild(car.getCarBodyLayer(), ZRCar::kBodyLayerZ);
        car.addOtherCarElement(frontWheel, backWheel);
    }
    // This body runs before the members are destroyed, so the holder's reference is given up while
    // car still exists.
    ~BuiltCar() { holder->release(); }

    engine::Node* holder = nullptr;
    ZRCar car;
};

TEST(ZRCar, EachIdPicksItsPicturesAndPlaces)
{
    // Declared before any car, here and in the other tests, so that the cars are destroyed while
    // the engine is still alive.
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        int carId;
        int builtId;
        const char* body;
        const char* window;
        const char* grass;
        Vec2 frontWheel;
        Vec2 shadowScale;
    };
    const Case cases[] = {
        {"car 1", 1, 1, "game/p008_car/car/car1/car1_1.png", "game/p008_car/car/windows1.png",
         "game/p008_car/car/A1.png", Vec2(123, 36), Vec2(1, 1.8389f)},
        {"car 2", 2, 2, "game/p008_car/car/car2/car2_1.png", "game/p008_car/car/windows2.png",
         "game/p008_car/car/B1.png", Vec2(203, 34), Vec2(1, 3.2981f)},
        {"car 3", 3, 3, "game/p008_car/car/car3/car3_1.png", "game/p008_car/car/windows3.png",
         "game/p008_car/car/C1.png", Vec2(190, 30), Vec2(1, 3.6098f)},
        {"car 4", 4, 4, "game/p008_car/car/car4/car4_1.png", "game/p008_car/car/windows4.png",
         "game/p008_car/car/D1.png", Vec2(187, 19), Vec2(1, 2.6777f)},
        {"car 5 has the shared window", 5, 5, "game/p008_car/car/car5/car5_1.png", "game/p008_car/car/windows.png",
         "game/p008_car/car/E1.png", Vec2(229, 37), Vec2(1.1572f, 2.5622f)},
        {"car 0 is car 1", 0, 1, "game/p008_car/car/car1/car1_1.png", "game/p008_car/car/windows1.png",
         "game/p008_car/car/A1.png", Vec2(123, 36), Vec2(1, 1.8389f)},
        {"car 6 is car 1", 6, 1, "game/p008_car/car/car1/car1_1.png", "game/p008_car/car/windows1.png",
         "game/p008_car/car/A1.png", Vec2(123, 36), Vec2(1, 1.8389f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        BuiltCar built(c.carId);
        ZRCar& car = built.car;
        EXPECT_EQ(car.getCarID(), c.builtId);
        // A built id that differs from the requested one means the fallback was taken, and that
        // must be logged exactly once.
        EXPECT_EQ(engine.countLogLines("is not 1 to 5"), c.carId == c.builtId ? 0 : 1);
        ASSERT_TRUE(car.getCar());
        EXPECT_EQ(car.getCar()->getSpriteFileName(), c.body);
        // Half the picture's height puts its bottom edge at y = 0 of the body layer; a picture 200
        // high sits at y = 100.
        EXPECT_EQ(car.getCar()->getPosition(), Vec2(0, car.getCar()->getContentSize().height / 2));
        ASSERT_TRUE(car.getWindow());
        EXPECT_EQ(car.getWindow()->getSpriteFileName(), c.window);
        ASSERT_TRUE(car.getGrass());
        EXPECT_EQ(car.getGrass()->getSpriteFileName(), c.grass);
        ASSERT_TRUE(car.getFrontWheel());
        EXPECT_EQ(car.getFrontWheel()->getPosition(), c.frontWheel);
        ASSERT_TRUE(car.getShadow());
        EXPECT_EQ(car.getShadow()->getScaleX(), c.shadowScale.x);
        EXPECT_EQ(car.getShadow()->getScaleY(), c.shadowScale.y);
        // The shadow is looked up by tag in the holder, which shows it is a sibling of the body
        // layer and not a child.
        EXPECT_EQ(built.holder->getChildByTag(ZRCar::kShadowTag), car.getShadow());
    }
}

TEST(ZRCar, PartsSitInTheirLayersInDrawingOrder)
{
    engine::TestEngine engine;
    // Colour 3, front wheel 5 and back wheel 7 all differ, so mixed-up arguments would show in the
    // file names.
    BuiltCar built(4, 3, 5, 7);
    ZRCar& car = built.car;
    VKLayer* body = car.getCarBodyLayer();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getPosition(), Vec2(0, 0));
    EXPECT_EQ(car.getCar()->getSpriteFileName(), "game/p008_car/car/car4/car4_3.png");

    // Listed from front to back. Orders 45 to 30 compare only within the body layer, and 25 to 5
    // only among the holder's children. Each second wheel sits 55.82 to the right of its partner:
    // 187 becomes 242.82 and -183 becomes -127.18.
    const struct
    {
        const char* label;
        engine::Node* node;
        engine::Node* parent;
        int z;
        Vec2 position;
    } parts[] = {
        {"grass", car.getGrass(), body, 45, Vec2(79, 220)},
        {"window", car.getWindow(), body, 35, Vec2(-55, 298)},
        {"body", car.getCar(), body, 30, car.getCar()->getPosition()},
        {"front wheel", car.getFrontWheel(), built.holder, 25, Vec2(187, 19)},
        {"back wheel", car.getBackWheel(), built.holder, 20, Vec2(-183, 19)},
        {"back back wheel", car.getBackBackWheel(), built.holder, 15, Vec2(-127.18f, 58.72f)},
        {"front back wheel", car.getFrontBackWheel(), built.holder, 10, Vec2(242.82f, 56.72f)},
        {"shadow", car.getShadow(), built.holder, 5, Vec2(0, -41)},
    };
    for (const auto& part : parts)
    {
        SCOPED_TRACE(part.label);
        ASSERT_TRUE(part.node);
        EXPECT_EQ(part.node->getParent(), part.parent);
        EXPECT_EQ(part.node->getLocalZOrder(), part.z);
        EXPECT_EQ(part.node->getPosition(), part.position);
    }
    EXPECT_EQ(car.getFrontWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel5.png");
    // The front back wheel shares the front wheel's picture and the back back wheel the back
    // wheel's, so two ids dress four wheels.
    EXPECT_EQ(car.getFrontBackWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel5.png");
    EXPECT_EQ(car.getBackWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel7.png");
    EXPECT_EQ(car.getBackBackWheel()->getSpriteFileName(), "game/p008_car/wheel/wheel7.png");

    car.setShadowVisible(false);
    EXPECT_FALSE(car.getShadow()->isVisible());
    car.setShadowVisible(true);
    EXPECT_TRUE(car.getShadow()->isVisible());
}

TEST(ZRCar, MissingPicturesAndParentAreLoggedNotFatal)
{
    engine::TestEngine engine;
    {
        SCOPED_TRACE("colour without a picture, wheel ids without pictures");
        // A missing body picture still leaves a sprite in the body layer, whereas a missing wheel
        // picture leaves that wheel null. The two failures differ, so callers must check wheels
        // before using them.
        BuiltCar built(2, -1, -1, 99);
        EXPECT_TRUE(engine.hasLogLine("init: cannot load game/p008_car/car/car2/car2_-1.png"));
        ASSERT_TRUE(built.car.getCar());
        EXPECT_EQ(built.car.getCar()->getParent(), built.car.getCarBodyLayer());
        EXPECT_FALSE(built.car.getFrontWheel());
        EXPECT_FALSE(built.car.getBackBackWheel());
        EXPECT_TRUE(built.car.getShadow());
        // With null wheels, starting and stopping the spin must simply do nothing for them.
        built.car.startRunWheel(30.0f, false);
        built.car.stopRunWheel();
    }
    {
        SCOPED_TRACE("body layer not yet added");
        engine.clearLog();
        ZRCar car;
        // init does not need a parent and succeeds; it is addOtherCarElement that stops early,
        // before making any part.
        EXPECT_TRUE(car.init(1, 1));
        car.addOtherCarElement(1, 1);
        EXPECT_TRUE(engine.hasLogLine("addOtherCarElement: the car body layer has no parent yet"));
        EXPECT_FALSE(car.getWindow());
        EXPECT_FALSE(car.getFrontWheel());
        // No shadow was made, so this call must cope with a null one.
        car.setShadowVisible(false);
    }
}

TEST(ZRCar, WorkshopSpinTurnsEveryWheelByTheAngle)
{
    engine::TestEngine engine;
    auto* scene = engine::Scene::create();
    BuiltCar built(1);
    // The holder has to be in the running scene, since actions advance only on nodes that are
    // running.
    scene->addChild(built.holder);
    engine.runScene(scene);
    const struct
    {
        const char* label;
        bool reverse;
        float sign;
    } cases[] = {{"forward", false, 1.0f}, {"reverse", true, -1.0f}};
    // Both cases use the same car, so the second pass also shows that the wheels can be started
    // again after a stop, in the other direction.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ZRCar& car = built.car;
        // Back to zero, because the previous case leaves the wheels where they stopped and the
        // expected angle counts from 0.
        for (VKSprite* wheel : {car.getFrontWheel(), car.getBackWheel(), car.getBackBackWheel(),
                                car.getFrontBackWheel()})
            wheel->setRotation(0.0f);
        // The first argument is the turn for each 0.1 s, so 0.6 s gives 6 times 30 degrees. At 60
        // frames a second that is 36 frames, plus one for the start.
        car.startRunWheel(30.0f, c.reverse);
        // Six steps of 0.1 s: 180 degrees (the action starts on the frame after it is run).
        engine.step(37);
        for (VKSprite* wheel : {car.getFrontWheel(), car.getBackWheel(), car.getBackBackWheel(),
                                car.getFrontBackWheel()})
        {
            EXPECT_NEAR(wheel->getRotation(), c.sign * 180.0f, 0.5f);
            // The spin is a single action that is still running after six turns, so it goes on
            // until stopRunWheel.
            EXPECT_EQ(wheel->getNumberOfRunningActions(), 1);
        }
        car.stopRunWheel();
        const float stoppedAt = car.getFrontWheel()->getRotation();
        // Twelve frames are 0.2 s, in which a wheel still spinning would turn 60 degrees, so an
        // unchanged angle proves the stop.
        engine.step(12);
        EXPECT_EQ(car.getFrontWheel()->getRotation(), stoppedAt);
        EXPECT_EQ(car.getFrontWheel()->getNumberOfRunningActions(), 0);
    }
}

} // namespace
