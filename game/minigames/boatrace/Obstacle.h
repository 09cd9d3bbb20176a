#pragma once

#include "game/core/ModelName.h"
#include "game/minigames/boatrace/BlockRect.h"
#include "platform/scene/Node.h"

#include <string>
#include <vector>

class VKLayerJson;
class VKSprite;

// One river object of the boat race course, built from the layout sprite of its stage name: its picture, the
// extra parts that draw a wide object in the depth of each lane it crosses, the lanes it occupies and the
// block areas the keel line is tested against. Kept by the course layer it joins (the parent of its lane
// layer); its parts are kept by their own lane layers' parent. Main thread only.
//
// The kind and lane come from the name: its prefix and its last two characters ("rock03": a rock in lane 3).
// Positions are in the course layer's space.
class Obstacle : public engine::Node
{
public:
    static constexpr int kTypeScenery = 0;
    static constexpr int kTypeCoin = 1;
    static constexpr int kTypeRock = 2;
    static constexpr int kTypePier = 3;
    static constexpr int kTypeWood = 4;
    static constexpr int kTypeBridge = 5;
    static constexpr int kTypeSpeedUp = 6;
    static constexpr int kTypeMagnet = 7;
    static constexpr int kTypeShield = 8;
    static constexpr int kTypeGate = 9;

    static constexpr int kDesignHeight = 768;
    static constexpr int kDepthStep = 1000000;
    static constexpr int kDepthBase = 999999;
    static constexpr int kFadeOpacity = 125;
    static constexpr float kFadeSeconds = 0.1f;
    static constexpr float kFlyTargetRise = 80.0f;
    static constexpr float kFlySpeedFactor = 100.0f;
    static constexpr float kFlyMinSpeed = 100.0f;
    static constexpr float kFlyMaxSpeed = 1000.0f;
    static constexpr const char* kGuestPier = "piera01";

    // Autoreleased and already added to its lane layer's parent. Null (logged, nothing added) when the layout
    // has no sprite of that name or no lane layer for it. A part whose sprite or lane layer is missing is left
    // out (logged when it is the lane layer); a picture without a complete set of corner children gives no
    // block area (logged unless the obstacle is scenery), so it is never in contact.
    static Obstacle* create(const std::string& name, VKLayerJson* layout);

    // The depth of a node at a course position: (768 - y) truncated, times 1,000,000, minus x truncated, plus
    // 999,999; clamped to the int range.
    static int depthAt(const engine::Vec2& position);

    // Moves to (x, current y); the z order and each part's drop by x truncated, once per call, so call it
    // once; the parts move to x; the block areas follow.
    void setPositionX(float x) override;
    // Moves there with the depth of depthAt; each part too, with its own position's depth.
    void setPosition(const engine::Vec2& position) override;
    using engine::Node::setPosition;

    int getType() const { return m_type; }
    const std::string& getObstacleName() const { return m_name; }
    const std::vector<int>& getLines() const { return m_lines; }
    const std::vector<BlockRect>& getBlockRects() const { return m_blockRects; }
    // The second area for lane 3 when there are two, else the first; null without an area.
    const BlockRect* getBlockRectByLine(int lane) const;
    VKSprite* getMainSprite() const { return m_sprite; }
    const std::vector<VKSprite*>& getParts() const { return m_parts; }

    bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }
    bool isTutorial() const { return m_isTutorial; }
    void setTutorial(bool tutorial) { m_isTutorial = tutorial; }
    bool isAttracted() const { return m_isAttracted; }
    void setAttracted(bool attracted) { m_isAttracted = attracted; }
    float getFlySpeed() const { return m_flySpeed; }

    // The picture and every part fade to opacity 125 in 0.1 s.
    void fadeOut();
    // One frame of a magnet-pulled coin: toward target (world space) raised by 80, at 100 times the distance
    // clamped to 100 ... 1000 points per second, then the z order z. On the target it stays.
    void updateFlyToBoat(float dt, const engine::Vec2& target, int z);
    // Only "piera01": a guest at the picture's "npc" marker, drawn among a friend (taken from the front of
    // models), a named guest (taken from guests) and nobody. Nothing when both lists are empty.
    void addNpc(std::vector<ModelName>& models, std::vector<std::string>& guests);

private:
    Obstacle() = default;
    bool initWithName(const std::string& name, VKLayerJson* layout);
    void readBlockRects();
    void refreshOffsets();
    void startFishJumps();

    std::string m_name;
    VKSprite* m_sprite = nullptr;
    std::vector<VKSprite*> m_parts;
    std::vector<int> m_lines;
    std::vector<BlockRect> m_blockRects;
    float m_flySpeed = 0.0f;
    bool m_isActive = true;
    bool m_isTutorial = false;
    bool m_isAttracted = false;
    int m_type = kTypeScenery;
};
