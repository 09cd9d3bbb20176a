#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/Velli.h"
#include "game/mainmap/MoveBase.h"
#include "game/mainmap/ZRCarData.h"
#include "game/mainmap/ZRCarStickers.h"

#include <memory>
#include <vector>


class VKSkeletonAnimation;
class ZRCar;

namespace engine
{
class CallFunc;
class FiniteTimeAction;
class RenderTexture;
class Sprite;
} // namespace engine

// The decorated car Velli drives on the main map: the car last chosen in the workshop with its colour, wheels,
// stickers and decorations, Velli seated in it, driving over the tiled map as a walker (river crossing over the
// "port" landings "leftport2", "leftboat2", "rightport2" and "rightboat2"). It sinks into the river with a wave
// around it and turns its wheels as fast as it drives. Made and kept by the main map; main thread only.
//
// Notification "carInLandNotifi" through the director's event dispatcher on every change of land and river
// look: user data 1 on land, null in the river. Sent synchronously, also from the enter hook.
class HallCar : public VKLayer, public ZRCarData, public MoveBase
{
public:
    static constexpr int kTagEngine = 6666;
    static constexpr float kRiverDepth = -60.0f;
    // Stands in for a stored velocity that is missing, zero or negative (points per second).
    static constexpr float kFallbackVelocity = 150.0f;

    // Autoreleased. The argument is not used: the car is the game state's current deco car (car 1, logged, for
    // a stored id outside 1 to 5). Schedules the per-frame update.
    static HallCar* create(int unused);

    // Builds the car; always true.
    virtual bool init(int carId);

    engine::Node* getModel() override { return this; }
    engine::Node* getInstance() override { return this; }
    // Drives along points (map points, borrowed) at the water or land velocity, wheels turning, then runs
    // onArrive (may be null; while given, the drive is unbreakable). Fewer than two points: nothing.
    void moveWithEndFunc(const std::vector<engine::Vec2>& points, engine::CallFunc* onArrive) override;
    // Drives (tag 997, land velocity) onto the boat place, then sinks into the river and runs onDone.
    void jumpToRiver(const engine::Vec2& point, engine::CallFunc* onDone) override;
    // Surfaces at once and drives (tag 997, land velocity) onto the bank point, then runs onDone.
    void jumpToLand(const engine::Vec2& point, engine::CallFunc* onDone) override;
    // Nothing when already facing so. Facing larger x keeps the pictures unflipped (positive scale).
    void changeDirection(Direction facing) override;

    // False, with nothing done, while a drive between land and river (tag 997) runs; else findModelPath from
    // the car's position and its answer.
    bool findPath(const engine::Vec2& target, engine::CallFunc* onArrive);
    // Brings a car near a screen edge back toward the middle (offset: the scrolled layer's offset, points).
    // Nothing when the walk may not be broken, or when the car or its goal is off the walk grid.
    void findPathToCenter(const engine::Vec2& offset);

    // Velli in: the body bobs 5 points down and back every 0.6 s (tag 6666) and the seated Velli shows.
    void engineStart();
    // Velli out: the bob stops with the body back at y 0; the seated Velli hides.
    void engineEnd();
    // Cuts a running drive or jump where it is; the wheels and the engine sound stop.
    void stopMoving();

    // Land look (shadow, no wave, no clipping, body at y 0) and river look (wave, clipped, body at
    // kRiverDepth), animated over 0.5 s or at once. A second call in a row does nothing and sends nothing.
    void carInLand(bool animated);
    void carInRiver(bool animated);

    // Spins the wheels so that the rim moves at speed (points per second) and starts "Common:02" unless it
    // plays. No spin without a front wheel or with a zero radius. The second argument is not used.
    void startRunWheel(float speed, bool unused = false);
    void stopRunWheel();

    // (velocity, 0) in points per second from the store; kFallbackVelocity (logged) for a stored value that
    // is missing, not above 0 or not finite.
    engine::Vec2 getCarLandVelocity() const;
    engine::Vec2 getCarWaterVelocity() const;

    // Borrowed; null when the picture is missing.
    VKSprite* getFrontWheel() const;
    VKSprite* getBackWheel() const;
    VKSprite* getFrontBackWheel() const;
    VKSprite* getBackBackWheel() const;
    VKLayer* getCarBodyLayer() const;
    void setShadowVisible(bool isVisible);
    // The layer that sinks in the river; borrowed.
    VKLayer* getClipLayer() const { return m_clipLayer; }
    // The id the car was built as (1 to 5).
    int getCarId() const { return m_carId; }
    // Borrowed; null when Velli's node could not be made.
    Velli* getSeatedVelli() const { return m_seatedVelli.get(); }

    // Redraws the body copy and the stickers into the sticker texture; refreshBody first takes the body's
    // current picture into the copy. Nothing without a render texture (no GL).
    void drawRenderBegin(bool refreshBody);
    // Borrowed; in drawing order.
    const std::vector<engine::Sprite*>& getStickers() const { return m_stickers.getStickers(); }

    void update(float dt) override;
    void onEnter() override;

protected:
    HallCar();
    ~HallCar() override;

private:
    void setUpStickers(int carId);
    void addDecoPoints(int carId);
    void addVelli(int carId);
    // Runs steps (with onDone appended when given) on the car as one sequence of the tag.
    void runTagged(std::vector<engine::FiniteTimeAction*> steps, engine::CallFunc* onDone, int tag);
    void moveClipLayerTo(float y, bool animated, bool easeBack);
    engine::CallFunc* faceStep(const engine::Vec2& from, const engine::Vec2& to);

    std::unique_ptr<ZRCar> m_car;
    ZRCarStickers m_stickers;
    VKLayer* m_clipLayer = nullptr;
    VKSkeletonAnimation* m_wave = nullptr;
    engine::WeakPtr<Velli> m_seatedVelli;
    int m_carId = 1;
};
