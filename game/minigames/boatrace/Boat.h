#pragma once

#include "framework/nodes/VKLayer.h"
#include "game/core/ModelName.h"
#include "platform/base/Geometry.h"

#include <string>
#include <vector>

class Obstacle;
class VKLayerJson;
class VKSkeletonAnimation;
class VKSprite;

// The power-ups a boat can hold; the payload of the boat's item events.
enum BoatItemType : int
{
    BoatItemTypeNone = 0,
    BoatItemTypeSpeedUp = 1,
    BoatItemTypeMagnet = 2,
    BoatItemTypeShield = 3,
};

// The player's boat in the boat race: its own small layout with three passengers, its forward speed, its lane
// on the river (1 top to 3 bottom) and the power-ups speed-up, magnet and shield, 10 s each. The scene calls
// update once per frame (the boat never schedules itself) and moves the boat forward by its speed. Kept by
// its parent, the course layer; main thread only.
//
// Events sent through the director's dispatcher: "hitItemEffectEvent" and "stopItemEffectEvent" with the
// BoatItemType as a plain number in the pointer, "changeLineEffectEvent" with nothing. Speeds in points per
// second, times in seconds, positions in the parent's space unless a name says world.
class Boat : public VKLayer
{
public:
    static constexpr const char* kLayoutFile = "game/json/p009_boat.json";
    static constexpr int kLaneChangeTag = 777;
    static constexpr float kTopSpeed = 650.0f;
    static constexpr float kSpeedUpTopSpeed = 1100.0f;
    static constexpr float kCruiseAcceleration = 200.0f;
    static constexpr float kItemSeconds = 10.0f;
    static constexpr float kLaneSpeed = 800.0f;
    static constexpr float kDetourY = 240.0f;
    static constexpr float kTiltDegrees = 8.0f;
    static constexpr float kTiltSeconds = 0.083f;
    static constexpr const char* kEngineSound = "P009:sfx_01";
    static constexpr const char* kLaneSound = "P009:sfx_02";
    static constexpr const char* kHitItemEvent = "hitItemEffectEvent";
    static constexpr const char* kStopItemEvent = "stopItemEffectEvent";
    static constexpr const char* kChangeLineEvent = "changeLineEffectEvent";

    // Autoreleased; null when the layer cannot be initialised. Without its layout (logged) the boat still
    // moves and changes lanes but shows nothing, its keel points read (0, 0) and nobody can be seated.
    static Boat* create();

    // The boat's y in its parent for a lane: 550 - 150 x lane.
    static float laneY(int lane);

    bool init() override;
    // One frame of speed, power-up timers and water. Called by the scene only.
    void update(float dt) override;

    // Loads the layout, centred on the window inside the boat at z 0, with its keel points.
    void initSceneJson(const char* file);
    VKLayerJson* getLayout() const { return m_layout; }

    // World positions of the keel line's ends; (0, 0) without the layout.
    engine::Vec2 getBoatFrontPointWorldPos() const;
    engine::Vec2 getBoatBackPointWorldPos() const;

    // Seats Velli in "npc1" and the first two models of the shuffled list (removed from it) in "npc2" and
    // "npc3"; a model that cannot be built leaves its seat empty.
    void setPassenger(std::vector<ModelName>& models);

    float getSpeedX() const { return m_speed; }
    void setSpeedX(float speed) { m_speed = speed; }
    float getAccelSpeedX() const { return m_acceleration; }
    void setAccelSpeedX(float acceleration) { m_acceleration = acceleration; }
    float getTopSpeed() const { return m_topSpeed; }
    int getCurrentLine() const { return m_currentLine; }
    int getPreviousLine() const { return m_previousLine; }
    bool isChangingLine() const;
    // The item's BoatItemType while it lasts, else BoatItemTypeNone.
    int getSpeedUp() const { return m_speedUp; }
    int getMagnet() const { return m_magnet; }
    int getShield() const { return m_shield; }
    float getItemTime(BoatItemType item) const;

    // Starts or restarts a power-up for 10 s; a speed-up sets the speed to 1100 at once.
    void hitItem(BoatItemType item);
    void stopItem(BoatItemType item);

    // Starts moving to the lane (1 to 3) at 800 points per second, tagged kLaneChangeTag; a change of two
    // lanes passes y 240 in lane 2. Nothing for a lane out of range, for the lane the boat stands in at its
    // height, or while a change runs. The end of the change restarts a boat left at acceleration 0.
    void changeWaterLine(int lane);
    // The lane to dodge to past an obstacle occupying these lanes: the free one nearest to the current lane
    // (a tie goes to the higher number), the lane being left when a change runs and it is free, and the
    // current lane when none is free.
    int getNearestFreeWaterLine(const std::vector<int>& occupied) const;
    int getNearestFreeWaterLine(const Obstacle* obstacle) const;
    void changeToNearestFreeWaterLine(const std::vector<int>& occupied);
    void changeToNearestFreeWaterLine(const Obstacle* obstacle);

    // Stops the engine sound; the boat's crew jumps and looks amazed.
    void playHitAni();
    // One passenger, drawn at random, cheers.
    void playPassengerRandomHappy();
    // Every passenger cheers; answers the longest cheer in seconds (0 without passengers).
    float playAllPassengerHappy();
    size_t getPassengerCount() const { return m_passengers.size(); }
    VKSkeletonAnimation* getPassenger(size_t index) const;
    VKSkeletonAnimation* getWaterBack() const { return m_waterBack; }
    VKSkeletonAnimation* getWaterDown() const { return m_waterDown; }
    VKSprite* getShieldSprite() const { return m_shieldSprite; }

    // The depth of its position, as obstacles have it.
    void updateDepth();

private:
    struct Passenger
    {
        VKSkeletonAnimation* skeleton = nullptr;
        std::string happySound;
    };

    Boat() = default;
    void playCheer(const Passenger& passenger);
    void sendItemEvent(const char* event, BoatItemType item);
    void restartWater(VKSkeletonAnimation* water, bool isUnder);

    // Children of the boat or of its layout.
    VKLayerJson* m_layout = nullptr;
    engine::Node* m_frontPoint = nullptr;
    engine::Node* m_backPoint = nullptr;
    float m_topSpeed = kTopSpeed;
    float m_speed = 0.0f;
    float m_acceleration = kCruiseAcceleration;
    float m_speedUpTime = 0.0f;
    float m_magnetTime = 0.0f;
    float m_shieldTime = 0.0f;
    VKSprite* m_shieldSprite = nullptr;
    VKSkeletonAnimation* m_waterBack = nullptr;
    VKSkeletonAnimation* m_waterDown = nullptr;
    std::vector<Passenger> m_passengers;
    int m_speedUp = BoatItemTypeNone;
    int m_magnet = BoatItemTypeNone;
    int m_shield = BoatItemTypeNone;
    int m_previousLine = 2;
    int m_currentLine = 2;
};
