#pragma once

#include "game/core/GameNumber.h"
#include "game/core/ModelName.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/bonfire/ZRP011EnumClass.h"
#include "platform/base/Ref.h"

#include <memory>
#include <vector>

class VKSkeletonAnimation;

namespace engine
{
class Node;
}

// One dancer at the bonfire: a friend's dressed side model or Velli with the guitar. Held by the dance group's
// shared pointers; the skeleton belongs to the layout root it was added to and is watched weakly. The dance
// loops are action sequences on the skeleton, so they end with it. Main thread only.
class ZRNpcAmnation : public std::enable_shared_from_this<ZRNpcAmnation>
{
public:
    static constexpr const char* kVelliShadowSlot = "diying";
    // Stands in for an animation the skeleton lacks, so that a dance loop still waits between passes.
    static constexpr float kMissingAnimationSeconds = 1.0f;

    // A friend: hidden until it is brought, added to parent at (0, 0). Null when the model cannot be made.
    static std::shared_ptr<ZRNpcAmnation> create(engine::Node* parent, ModelName name, ModelType type,
                                                 ClothLoadType load);
    // Velli: "game/skeleton/velli/velliguitar" at the z order and scale of the layout node "velli", which
    // velliNode gives (null: z 0, scale 1). Null when the skeleton cannot be made.
    static std::shared_ptr<ZRNpcAmnation> create(engine::Node* parent, GameNumber game, engine::Node* velliNode);

    virtual ~ZRNpcAmnation() = default;
    virtual bool getIsStartDance() const { return m_isStartDance; }
    virtual void setIsStartDance(bool arrived) { m_isStartDance = arrived; }

    VKSkeletonAnimation* getVelli() const { return m_isVelli ? m_skeleton.get() : nullptr; }
    ModelBase* getModelBase() const;
    VKSkeletonAnimation* getSkeleton() const { return m_skeleton.get(); }
    bool getIsVelli() const { return m_isVelli; }
    int getLastDance() const { return m_lastDance; }
    int getCurrentLevel() const { return m_currentLevel; }
    bool isDancing() const { return m_dancing; }

    // A friend: takes the level, and starts the dance loop unless it runs already (type 1 only).
    void playNpcDanceAmn(ZRP011EnumClass::MoodLevelType level, int unused, ZRP011EnumClass::NpcDanceType type);
    // One pass: intro, dance for 2 to 9 of its lengths, intro backwards; then the next pass.
    void playNpcDanceAmnReally();
    void playVelliDanceAmn(ZRP011EnumClass::MoodLevelType level, int n, ZRP011EnumClass::VelliDanceType type);
    void playVelliDanceAmnReally();
    // On: Velli idles once the current dance pass ends.
    void setVelliPlayIdle(bool idle) { m_velliIdle = idle; }
    // Ends the dance loops (the finish cheer replaces them).
    void stopDancing();

    // The dance numbers a friend picks from at a mood level.
    static std::vector<int> danceNumbers(int level);
    // A draw from the level's list that differs from last whenever the list has two or more numbers.
    static int drawDance(int level, int last);
    // The animation's length, or kMissingAnimationSeconds when the skeleton has no such animation.
    static float animationSeconds(VKSkeletonAnimation* skeleton, const std::string& name);

private:
    ZRNpcAmnation() = default;

    engine::WeakPtr<VKSkeletonAnimation> m_skeleton;
    bool m_isVelli = false;
    int m_lastDance = 0;
    bool m_dancing = false;
    int m_currentLevel = 0;
    bool m_velliIdle = false;
    bool m_isStartDance = false;
};
