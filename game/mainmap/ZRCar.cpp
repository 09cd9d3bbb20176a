/*
 * Assembles a car from separate pictures and turns its wheels. init prepares the body and its
 * layer, and that layer must have a parent before addOtherCarElement runs, because wheels and
 * shadow become the layer's siblings while window, grass and body go inside it. Places come from
 * the ZRCarLayout of the stored car number. The wheel and shadow methods act on the parts that
 * exist and skip the rest.
 */
#include "game/mainmap/ZRCar.h"

#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKSprite.h"
#include "game/mainmap/ZRCarLayout.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/RepeatForever.h"
#include "platform/actions/RotateBy.h"
#include "platform/log/Log.h"

#include <string>

namespace
{

constexpr float kWheelStepSeconds = 0.1f;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

// Answers null when the picture cannot be loaded, so callers must check. The function argument
// puts the caller's name in the log line.
VKSprite* loadPicture(const char* function, const std::string& file)
{
    VKSprite* sprite = VKSprite::create(file.c_str(), true);
    if (!sprite)
        logLine(function, "cannot load " + file);
    return sprite;
}

} // namespace

// Gives back the two references that init took with retain.
ZRCar::~ZRCar()
{
    if (m_car)
        m_car->release();
    if (m_carBodyLayer)
        m_carBodyLayer->release();
}

bool ZRCar::init(int carId, int colour)
{
    // The number is corrected before it is stored, because addOtherCarElement later uses it for
    // the layout and the file names.
    if (!ZRCarLayout::isCarId(carId))
    {
        logLine(__func__, "car " + std::to_string(carId) + " is not 1 to 5, building car 1");
        carId = 1;
    }
    m_carId = carId;
    const std::string id = std::to_string(carId);
    // Car 2 in colour 4 gives "car2/car2_4.png"; the colour is not range-checked here.
    const std::string file = "game/p008_car/car/car" + id + "/car" + id + "_" + std::to_string(colour) + ".png";
    m_car = loadPicture(__func__, file);
    // An empty sprite stands in, so the code below can go on using m_car.
    if (!m_car)
        m_car = VKSprite::create();
    // Neither node has a parent yet, so these references keep them alive past the autorelease
    // pool.
    m_car->retain();
    m_carBodyLayer = VKLayer::create();
    m_carBodyLayer->retain();
    m_carBodyLayer->setPosition(0.0f, 0.0f);
    // Raises the body by half its height: a picture 120 high goes to y 60, which puts its lower
    // edge at the layer's origin when the anchor is central.
    m_car->setPosition(0.0f, m_car->getContentSize().height / 2);
    return true;
}

void ZRCar::addOtherCarElement(int frontWheelId, int backWheelId)
{
    engine::Node* beside = m_carBodyLayer ? m_carBodyLayer->getParent() : nullptr;
    if (!beside)
    {
        logLine(__func__, "the car body layer has no parent yet");
        return;
    }
    const ZRCarLayout& layout = ZRCarLayout::forCar(m_carId);
    const std::string folder = "game/p008_car/car/";
    const std::string windowFile = folder + "windows" + std::to_string(m_carId) + ".png";
    // Not every car has a window of its own: the shared one stands in, without a log line.
    m_window = VKSprite::create(windowFile.c_str(), true);
    if (!m_window)
        m_window = loadPicture(__func__, folder + "windows.png");
    // Adding 64 turns the car number into a capital letter: car 1 loads "A1.png" and car 3
    // "C1.png".
    m_grass = loadPicture(__func__, folder + static_cast<char>(64 + m_carId) + "1.png");
    VKSprite* shadow = loadPicture(__func__, folder + "shadow.png");
    const std::string frontFile = "game/p008_car/wheel/wheel" + std::to_string(frontWheelId) + ".png";
    const std::string backFile = "game/p008_car/wheel/wheel" + std::to_string(backWheelId) + ".png";

    struct Part
    {
        VKSprite* sprite;
        engine::Vec2 position;
        int z;
        engine::Node* parent;
    };
    // Two pictures serve four wheels, but each wheel needs its own sprite because a node has one
    // position and one parent.
    VKSprite* frontWheel = loadPicture(__func__, frontFile);
    VKSprite* backWheel = loadPicture(__func__, backFile);
    VKSprite* backBackWheel = loadPicture(__func__, backFile);
    VKSprite* frontBackWheel = loadPicture(__func__, frontFile);
    // Added in this order; the z orders decide the drawing.
    const Part parts[] = {
        {frontWheel, layout.frontWheel, kFrontWheelZ, beside},
        {backWheel, layout.backWheel, kBackWheelZ, beside},
        {backBackWheel, layout.backBackWheel, kBackBackWheelZ, beside},
        {frontBackWheel, layout.frontBackWheel, kFrontBackWheelZ, beside},
        {shadow, layout.shadow, kShadowZ, beside},
        {m_window, layout.window, kWindowZ, m_carBodyLayer},
        {m_grass, layout.grass, kGrassZ, m_carBodyLayer},
        {m_car, m_car->getPosition(), kBodyZ, m_carBodyLayer},
    };
    for (const Part& part : parts)
    {
        if (!part.sprite)
            continue;
        part.sprite->setPosition(part.position);
        // A node that already has a parent must not be added again, so a body already in its layer
        // only gets its z order set.
        if (part.sprite->getParent() != part.parent)
            part.parent->addChild(part.sprite, part.z);
        else
            part.sprite->setLocalZOrder(part.z);
    }
    if (shadow)
    {
        shadow->setScaleX(layout.shadowScale.x);
        shadow->setScaleY(layout.shadowScale.y);
        shadow->setTag(kShadowTag);
    }
    m_frontWheel = frontWheel;
    m_backWheel = backWheel;
    m_backBackWheel = backBackWheel;
    m_frontBackWheel = frontBackWheel;
    m_shadow = shadow;
}

// Skips wheels that are null, whether not built yet or without a picture.
template <class F>
void ZRCar::forEachWheel(F&& f)
{
    for (VKSprite* wheel : {m_frontWheel.get(), m_backWheel.get(), m_backBackWheel.get(), m_frontBackWheel.get()})
    {
        if (wheel)
            f(wheel);
    }
}

void ZRCar::startRunWheel(float angle, bool reverse)
{
    const float degrees = reverse ? -angle : angle;
    forEachWheel([degrees](VKSprite* wheel) {
        // Stopping first keeps a repeated start from stacking rotations: two runs of 30 degrees
        // would turn the wheel 60 per step. An angle of 36 each 0.1 s makes one turn a second,
        // with the easing speeding up inside each step.
        wheel->stopAllActions();
        wheel->runAction(engine::RepeatForever::create(
            engine::EaseSineIn::create(engine::RotateBy::create(kWheelStepSeconds, degrees))));
    });
}

void ZRCar::stopRunWheel()
{
    // The wheels keep the angle they had reached.
    forEachWheel([](VKSprite* wheel) { wheel->stopAllActions(); });
}

void ZRCar::setShadowVisible(bool isVisible)
{
    if (VKSprite* shadow = m_shadow.get())
        shadow->setVisible(isVisible);
}
