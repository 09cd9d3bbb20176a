#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/IkConstraint.h"
#include "platform/skeleton/PathConstraint.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/TransformConstraint.h"

#include <string>
#include <vector>

namespace engine
{

class Attachment;
class SkeletonData;
class Skin;

// One posable instance of a skeleton data (which it borrows: the data must outlive it). Coordinates are
// the skeleton's own space (y up, degrees counter-clockwise); the node that shows it applies its own
// transform on top. Not copyable: bones and slots point at one another. One thread at a time.
class Skeleton
{
public:
    // Bones and slots in the setup pose, no skin, world transforms computed.
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *m_data; }

    // Bones in order (parents first), then the IK, transform and path constraints in their order (of the
    // same order: IK, then transform, then path), each followed by the descendants of the bones it moved. A bone or constraint that only some skins hold poses only while
    // such a skin is set (otherwise the bone keeps its last world transform).
    void updateWorldTransform();
    // Bones, constraints and slots to the setup pose; world transforms are not recomputed.
    void setToSetupPose();
    // Bones and constraints.
    void setBonesToSetupPose();
    // Setup colours, setup attachment (through the skin, then the default skin), no deform, and the setup
    // draw order.
    void setSlotsToSetupPose();

    std::vector<Bone>& getBones() { return m_bones; }
    const std::vector<Bone>& getBones() const { return m_bones; }
    std::vector<Slot>& getSlots() { return m_slots; }
    const std::vector<Slot>& getSlots() const { return m_slots; }
    // The first bone; null only for a data without bones.
    Bone* getRootBone();
    // Null when absent.
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);
    // In the data's constraint order.
    std::vector<IkConstraint>& getIkConstraints() { return m_ikConstraints; }
    std::vector<TransformConstraint>& getTransformConstraints() { return m_transformConstraints; }
    std::vector<PathConstraint>& getPathConstraints() { return m_pathConstraints; }
    // The slots in the order they draw (the setup order until a draw-order key changes it).
    std::vector<Slot*>& getDrawOrder() { return m_drawOrder; }
    const std::vector<Slot*>& getDrawOrder() const { return m_drawOrder; }

    // The skin's attachment of that name for the slot, else the default skin's; null when neither has it.
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // Shows the named attachment in the slot ("" shows nothing). False, a log line and no change when the
    // slot or the attachment is missing.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // With a skin already set, each slot whose current attachment is the old skin's takes the new skin's
    // attachment of the same name, where the new skin has one; where it has none the old one stays.
    // Without a skin, each slot with a setup attachment takes the new skin's attachment of that name,
    // where it has one. The new skin's own bones and constraints start posing. False, a log line and no
    // change when no skin has that name.
    bool setSkin(const std::string& name);
    // Null until a skin is set.
    const Skin* getSkin() const { return m_skin; }

    // Multiplies every slot colour when drawn.
    const Color4F& getColor() const { return m_color; }
    void setColor(const Color4F& color) { m_color = color; }
    // Added to the root bone's world position.
    float getX() const { return m_x; }
    float getY() const { return m_y; }
    void setPosition(float x, float y);

    // Skeleton-space vertices of the slot's region, mesh, bounding box or clipping attachment for the
    // current pose (deform included), as x, y pairs; false (and `out` emptied) for none or a point.
    // Reuses out's storage.
    bool computeAttachmentVertices(const Slot& slot, std::vector<float>& out) const;
    // The box around the vertices of every slot's region and mesh attachment; Rect::ZERO when none.
    Rect getBounds() const;
    // getBounds() scaled by a node's scale (so a negative scale mirrors it) and moved by its position,
    // its rotation ignored: the box in the node's parent space.
    static Rect boundsInParent(const Rect& bounds, const Vec2& position, float scaleX, float scaleY);

private:
    void updateActive();

    const SkeletonData* m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::vector<Slot*> m_drawOrder;
    std::vector<IkConstraint> m_ikConstraints;
    std::vector<TransformConstraint> m_transformConstraints;
    std::vector<PathConstraint> m_pathConstraints;
    // Per bone and per constraint: posed under the current skin.
    std::vector<bool> m_isBoneActive;
    std::vector<bool> m_isIkActive;
    std::vector<bool> m_isTransformActive;
    std::vector<bool> m_isPathActive;
    // The constraints in the order they apply, each with the bones that descend from the bones it moves
    // (recomputed once it has moved them).
    struct ConstraintStep
    {
        enum class Kind
        {
            Ik,
            Transform,
            Path,
        };
        Kind kind = Kind::Ik;
        int index = 0;
        std::vector<int> descendants;
    };
    std::vector<ConstraintStep> m_constraintSteps;
    const Skin* m_skin = nullptr;
    Color4F m_color;
    float m_x = 0.0f;
    float m_y = 0.0f;
    // Scratch for getBounds, so bounds queries allocate once.
    mutable std::vector<float> m_scratch;
};

} // namespace engine
