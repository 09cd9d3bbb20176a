#pragma once

#include "game/core/ZRFilter.h"
#include "game/minigames/bonfire/ZRNpcAmnation.h"
#include "game/minigames/bonfire/ZRP011EnumClass.h"
#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"

#include <memory>
#include <vector>

class VKLayerJson;
class VKSkeletonAnimation;

// The dancers at the bonfire and their mood: Velli with the guitar (entry 0) and the seven friends (entries 1
// to 7, ModelName 0 to 6). The click count sets the mood level 1 to 5, which swaps the fire's size, changes
// the mood badge ("effect1") and brings friends to their stand points. Held by the scene's shared pointer; the
// skeletons belong to the layout root. Main thread only.
class ZrNpcDance : public std::enable_shared_from_this<ZrNpcDance>
{
public:
    static constexpr float kWalkSeconds = 2.0f;
    static constexpr int kVelliMoveInMs = 10000;

    struct MoodRow
    {
        int mood;
        int fire;
        std::vector<int> points;
    };

    // points: 8 stand points in root coordinates (0 Velli's, 1 to 7 the layers "npc1" to "npc7"). Null
    // when the layout is null.
    static std::shared_ptr<ZrNpcDance> create(const std::vector<engine::Vec2>& points, VKLayerJson* root);

    // The mood table's row for a click count.
    static MoodRow moodFor(int clicks);

    void setPlayerClickNum(int clicks);
    // Velli walks in from the right to stand point 0 (at most once in 10 s, and only while not in yet).
    void velliMoveInScene();
    void velliPlayIdle();
    void velliPlayDanceAmn(int n, ZRP011EnumClass::VelliDanceType type);
    void npcListPlayDanceAmn(ZRP011EnumClass::NpcDanceType type);
    // Everyone cheers: the dance loops end and the happy animations loop.
    void playNpcLisAndVellitHappyAmn();
    void npcStandPostion();

    void setMoodLevel(int level) { m_moodLevel = level; }
    int getMoodLevel() const { return m_moodLevel; }
    int getFireLevel() const { return m_fireLevel; }
    // The layout's "bonefire" at first; the group replaces it on a fire change.
    void setBoneFire(VKSkeletonAnimation* fire);
    VKSkeletonAnimation* getBoneFire() const { return m_fire.get(); }
    virtual bool getIsResetMood() const { return m_resetMood; }
    virtual void setIsResetMood(bool reset) { m_resetMood = reset; }
    virtual ~ZrNpcDance() = default;

    bool isVelliInScene() const { return m_velliInScene; }
    int getBroughtCount() const { return static_cast<int>(m_brought.size()); }
    const std::vector<std::shared_ptr<ZRNpcAmnation>>& getDancers() const { return m_dancers; }
    // The friend standing at a point, or null.
    ZRNpcAmnation* getDancerAtPoint(int point) const;

private:
    ZrNpcDance() = default;
    void friendArrived(const std::shared_ptr<ZRNpcAmnation>& dancer);

    std::vector<std::shared_ptr<ZRNpcAmnation>> m_dancers;
    std::vector<engine::Vec2> m_points;
    engine::WeakPtr<VKLayerJson> m_root;
    ZRFilter m_friendFilter;
    std::vector<int> m_brought;
    std::vector<int> m_pointOfDancer;
    int m_moodLevel = 0;
    int m_fireLevel = 1;
    bool m_levelBrought[6] = {};
    bool m_velliInScene = false;
    bool m_resetMood = false;
    engine::WeakPtr<VKSkeletonAnimation> m_fire;
};
