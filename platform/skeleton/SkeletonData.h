#pragma once

#include "platform/base/Color.h"
#include "platform/skeleton/Animation.h"
#include "platform/skeleton/Skin.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

// What a bone takes from its parent's world transform: normal takes it all; the others keep the parent's
// translation and drop its rotation (and reflection), its scale, or both.
enum class TransformMode
{
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection,
};

// Setup pose of a bone; degrees counter-clockwise, skeleton units. Parents come before their children.
struct BoneData
{
    std::string name;
    int index = 0;
    int parent = -1;
    float length = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
    TransformMode transformMode = TransformMode::Normal;
    // Posed only while the skeleton's skin lists the bone.
    bool isSkinRequired = false;
};

enum class BlendMode
{
    Normal,
    Additive,
    Multiply,
    Screen,
};

struct SlotData
{
    std::string name;
    int index = 0;
    int bone = 0;
    Color4F color;
    // Empty: no attachment in the setup pose.
    std::string attachmentName;
    BlendMode blendMode = BlendMode::Normal;
    // Two-colour tint: the colour the picture's black turns into (alpha unused).
    bool hasDarkColor = false;
    Color4F darkColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
};

struct EventData
{
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    std::string audioPath;
    float volume = 1.0f;
    float balance = 0.0f;
};

// Turns one or two bones so that the end of the chain reaches the target bone. Degrees, skeleton units.
struct IkConstraintData
{
    std::string name;
    // Constraints apply in increasing order.
    int order = 0;
    // One bone, or a parent and its child.
    std::vector<int> bones;
    int target = 0;
    float mix = 1.0f;
    // 1 or -1: which way a two-bone chain bends.
    int bendDirection = 1;
    // One bone: shrink it when the target is closer than its length; stretch it when farther (both
    // along x, or both axes with uniform).
    bool isCompressing = false;
    bool isStretching = false;
    bool isUniform = false;
    // Distance short of full reach over which a two-bone chain eases into straightening.
    float softness = 0.0f;
    bool isSkinRequired = false;
};

// Moves bones towards a target bone's rotation, position, scale and shear, each by its own mix. World
// variants work on the world transforms (absolute: towards the target's; relative: adding it); local
// variants on the local poses. Offsets are added to what the target gives: degrees and skeleton units.
struct TransformConstraintData
{
    std::string name;
    // Constraints of every kind apply in increasing order.
    int order = 0;
    std::vector<int> bones;
    int target = 0;
    float offsetRotation = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetScaleX = 0.0f;
    float offsetScaleY = 0.0f;
    float offsetShearY = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
    float scaleMix = 1.0f;
    float shearMix = 1.0f;
    bool isLocal = false;
    bool isRelative = false;
    bool isSkinRequired = false;
};

enum class PathPositionMode
{
    Fixed,
    Percent,
};

enum class PathSpacingMode
{
    Length,
    Fixed,
    Percent,
};

enum class PathRotateMode
{
    Tangent,
    Chain,
    ChainScale,
};

// Lays bones along the path attachment shown in the target slot: the first at `position` along it, each
// next one `spacing` further (length mode: the bone's length plus spacing; percent modes: fractions of
// the path's length). Bones turn along the path's tangent (tangent) or towards the next bone's place
// (chain; chainScale also stretches them to reach it). Degrees and skeleton units.
struct PathConstraintData
{
    std::string name;
    int order = 0;
    std::vector<int> bones;
    // Slot index.
    int target = 0;
    PathPositionMode positionMode = PathPositionMode::Percent;
    PathSpacingMode spacingMode = PathSpacingMode::Length;
    PathRotateMode rotateMode = PathRotateMode::Tangent;
    float offsetRotation = 0.0f;
    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
    bool isSkinRequired = false;
};

// One parsed skeleton file: bones, slots, skins, events and animations. Built once by SkeletonJson and
// read-only afterwards, so many skeleton instances on many threads may share it. Its attachments borrow
// regions of the atlas they were loaded with: destroy the data before that atlas.
class SkeletonData
{
public:
    SkeletonData() = default;
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    // Lookups by exact name: null or -1 when absent.
    const BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    int findIkConstraintIndex(const std::string& name) const;
    int findTransformConstraintIndex(const std::string& name) const;
    int findPathConstraintIndex(const std::string& name) const;

    const std::vector<BoneData>& getBones() const { return m_bones; }
    const std::vector<SlotData>& getSlots() const { return m_slots; }
    const std::vector<std::unique_ptr<Skin>>& getSkins() const { return m_skins; }
    // The skin named "default"; null when the file has none.
    const Skin* getDefaultSkin() const { return m_defaultSkin; }
    const std::vector<std::unique_ptr<EventData>>& getEvents() const { return m_events; }
    const std::vector<std::unique_ptr<Animation>>& getAnimations() const { return m_animations; }
    // In increasing order.
    const std::vector<IkConstraintData>& getIkConstraints() const { return m_ikConstraints; }
    // In increasing order.
    const std::vector<TransformConstraintData>& getTransformConstraints() const { return m_transformConstraints; }
    // In increasing order.
    const std::vector<PathConstraintData>& getPathConstraints() const { return m_pathConstraints; }
    float getWidth() const { return m_width; }
    float getHeight() const { return m_height; }
    const std::string& getVersion() const { return m_version; }

private:
    friend class SkeletonJson;

    std::vector<BoneData> m_bones;
    std::vector<SlotData> m_slots;
    std::vector<std::unique_ptr<Skin>> m_skins;
    const Skin* m_defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> m_events;
    std::vector<std::unique_ptr<Animation>> m_animations;
    std::vector<IkConstraintData> m_ikConstraints;
    std::vector<TransformConstraintData> m_transformConstraints;
    std::vector<PathConstraintData> m_pathConstraints;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::string m_version;
};

} // namespace engine
