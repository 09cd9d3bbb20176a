#pragma once

#include "platform/base/Ref.h"

class VKLayer;
class VKSprite;

// The picture of one car: the body in a colour, window and grass in the car body layer, and beside that layer
// (in its parent) the shadow and the four wheels, placed from the car's layout column. A plain object owned by
// its car view (the main map's car, the workshop's decorating view) and deleted with it. Main thread only.
//
// Cars are 1 to 5; any other id is logged and built as car 1. A picture that cannot be loaded is logged and
// its getter answers null (the body: an empty sprite, so the layer still stands).
class ZRCar
{
public:
    // Local z orders; the owner adds the body layer to its parent at kBodyLayerZ.
    static constexpr int kGrassZ = 45;
    static constexpr int kWindowZ = 35;
    static constexpr int kBodyZ = 30;
    static constexpr int kBodyLayerZ = 28;
    static constexpr int kFrontWheelZ = 25;
    static constexpr int kBackWheelZ = 20;
    static constexpr int kBackBackWheelZ = 15;
    static constexpr int kFrontBackWheelZ = 10;
    static constexpr int kShadowZ = 5;
    static constexpr int kShadowTag = 1999;

    ZRCar() = default;
    ~ZRCar();
    ZRCar(const ZRCar&) = delete;
    ZRCar& operator=(const ZRCar&) = delete;

    // Makes the body "game/p008_car/car/car<id>/car<id>_<colour>.png" at (0, half its height) in a new car body
    // layer at (0, 0); both are retained until the destructor. Always true. A colour without a picture is
    // logged and leaves an empty body. Call once.
    bool init(int carId, int colour);
    // Makes the window (falling back to "game/p008_car/car/windows.png"), the grass, the shadow and the four
    // wheels and places them. The owner must have added the body layer to its parent first: without a parent
    // this logs and adds nothing.
    void addOtherCarElement(int frontWheelId, int backWheelId);

    // The workshop's spin: each wheel turns by angle degrees (positive clockwise; negated when reverse) every
    // 0.1 s, eased, until stopRunWheel. Replaces any running wheel action.
    void startRunWheel(float angle, bool reverse);
    // Stops every action of the four wheels.
    void stopRunWheel();
    void setShadowVisible(bool isVisible);

    // Borrowed; null before init / addOtherCarElement or when the picture is missing.
    VKSprite* getCar() const { return m_car; }
    VKSprite* getFrontWheel() const { return m_frontWheel.get(); }
    VKSprite* getBackWheel() const { return m_backWheel.get(); }
    VKSprite* getFrontBackWheel() const { return m_frontBackWheel.get(); }
    VKSprite* getBackBackWheel() const { return m_backBackWheel.get(); }
    VKSprite* getShadow() const { return m_shadow.get(); }
    VKSprite* getWindow() const { return m_window; }
    VKSprite* getGrass() const { return m_grass; }
    VKLayer* getCarBodyLayer() const { return m_carBodyLayer; }
    // 1 to 5.
    int getCarID() const { return m_carId; }

private:
    // The four wheels, for the operations that treat them alike; missing ones are skipped.
    template <class F>
    void forEachWheel(F&& f);

    // Beside the body layer, so they read null once its parent has dropped them.
    engine::WeakPtr<VKSprite> m_shadow;
    VKSprite* m_car = nullptr;
    engine::WeakPtr<VKSprite> m_frontWheel;
    engine::WeakPtr<VKSprite> m_frontBackWheel;
    engine::WeakPtr<VKSprite> m_backBackWheel;
    engine::WeakPtr<VKSprite> m_backWheel;
    // Children of the retained body layer.
    VKSprite* m_grass = nullptr;
    VKSprite* m_window = nullptr;
    VKLayer* m_carBodyLayer = nullptr;
    int m_carId = 1;
};
