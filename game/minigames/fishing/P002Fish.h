#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/scene/Node.h"

#include <box2d/b2_math.h>

#include <map>

class VKSkeletonAnimation;
class b2Body;
class b2World;

// One fish of the fishing river: a node with the swimming skeleton of its kind and one dynamic body in the
// scene's world. The body belongs to the world and is destroyed by the scene (never by the fish), so a fish
// outliving its world is safe as long as nobody asks for its body. Kept by its parent; main thread only.
//
// Units: metres at 32 points per metre in the space of the fish's parent, which sits at the world's origin;
// body angles in radians, node rotations in degrees (positive clockwise, so the opposite sign). The scene calls
// run, updateGravity and addJoint once per update, in that order.
class P002Fish : public engine::Node
{
public:
    enum FishActoin : int
    {
        FishActoinSwim = 1,
        FishActoinToBait = 4,
        FishActoinFlee = 5,
        FishActoinSwimOn = 6,
        FishActoinHooked = 7,
        FishActoinEscape = 8,
    };

    struct fishConfig
    {
        // m/s for a fish facing left; a fish facing right swims at the negation.
        float speedX = 0.0f;
        float speedY = 0.0f;
        // Lowest tension of the bar while hooked, in percent.
        float minForce = 0.0f;
    };

    static constexpr int kKindCount = 10;
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr float kMinSpawnY = 180.0f;
    static constexpr float kMaxSpawnY = 345.0f;
    // A fish's water line, in its parent's space; the splash is drawn at the surface just above.
    static constexpr float kWaterLineY = 448.0f;
    static constexpr float kSplashY = 458.0f;
    // The hook point in the bait body's frame, metres.
    static constexpr float kHookX = 0.0f;
    static constexpr float kHookY = -0.6f;
    static constexpr float kBiteDistance = 0.15f;
    static constexpr const char* kShapeFormat = "fish%02d";
    static constexpr const char* kSkeletonFormat = "game/skeleton/p002/swim/fish%02d";

    // Autoreleased; null when the node cannot be initialised. world is borrowed and must outlive the body.
    static P002Fish* create(b2World* world, int kind, float scale, int dir, const engine::Vec2& position);

    virtual int getDir() const { return m_dir; }
    virtual void setDir(int dir) { m_dir = dir; }
    virtual int getID() const { return m_id; }
    virtual void setID(int id) { m_id = id; }
    virtual b2Body* getBody() const { return m_body; }
    // The scene clears it when it destroys the body.
    virtual void setBody(b2Body* body) { m_body = body; }
    virtual float getAttractTime() const { return m_attractTime; }
    virtual void setAttractTime(float seconds) { m_attractTime = seconds; }
    virtual int getFishAction() const { return m_fishAction; }
    virtual void setFishAction(int action) { m_fishAction = action; }
    virtual const b2Vec2& getBaitPos() const { return m_baitPos; }
    virtual void setBaitPos(const b2Vec2& position) { m_baitPos = position; }
    virtual VKSkeletonAnimation* getSkeleton() const { return m_skeleton; }
    virtual void setSkeleton(VKSkeletonAnimation* skeleton) { m_skeleton = skeleton; }
    // The bait copy an escaping fish carries; watched weakly (the scene's layout keeps it).
    virtual engine::Node* getEatBait() const { return m_eatBait.get(); }
    virtual void setEatBait(engine::Node* bait) { m_eatBait = bait; }

    // The swimming skeleton of the kind, looping "aniIdle", as a child at (0, 0).
    void createSkeleton(int kind);
    // The dynamic body with the kind's shape scaled by the node's scale; nothing without a world.
    void initPhysical();
    // The per-update behaviour of the current state; nothing without a body.
    void run(float dt);
    // Gravity scale around the water line; touching is whether the player's finger is down.
    void updateGravity(bool touching);
    // The bite test against the bait body; true on the update the fish bites (then it hangs from the bait on
    // a revolute joint and "P002:sfx_05" plays).
    bool addJoint(b2Body* baitBody);
    void updateFishFace();
    void flipY(int dir);

    float getMinForce() const;
    const fishConfig& getConfig() const;
    bool isEated() const { return m_isEaten; }
    void setEat(bool eaten) { m_isEaten = eaten; }
    // The scene's one splash, watched weakly.
    void setDiving(VKSkeletonAnimation* splash);
    float getFleeTime() const { return m_fleeTime; }
    float getSwimOnTime() const { return m_swimOnTime; }

    // Every fixture of body gets the filter; changes take effect at the next step.
    static void setFilter(b2Body* body, unsigned short category, unsigned short mask, short group);

protected:
    P002Fish() = default;
    ~P002Fish() override = default;

    bool initFish(b2World* world, int kind, float scale, int dir, const engine::Vec2& position);
    void initConfig();

private:
    // The velocity-tracking force towards the kind's swimming speed, times gain.
    void applySwimForce(float gain);
    // Back to level for the facing (0 facing left, pi facing right), keeping the position.
    void levelOut();
    void playSplash();

    int m_dir = 1;
    int m_id = 0;
    b2Body* m_body = nullptr;
    float m_attractTime = 0.0f;
    int m_fishAction = FishActoinSwim;
    b2Vec2 m_baitPos{0.0f, 0.0f};
    VKSkeletonAnimation* m_skeleton = nullptr;
    engine::WeakPtr<engine::Node> m_eatBait;
    b2World* m_world = nullptr;
    std::map<int, fishConfig> m_configs;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    bool m_isEaten = false;
    float m_fleeTime = 0.0f;
    bool m_wasAboveWater = false;
    engine::WeakPtr<VKSkeletonAnimation> m_diving;
    float m_swimOnTime = 0.0f;
};
