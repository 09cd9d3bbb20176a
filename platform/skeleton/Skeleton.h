#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Slot.h"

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

    void updateWorldTransform();
    // Bones and slots to the setup pose; world transforms are not recomputed.
    void setToSetupPose();
    void setBonesToSetupPose();
    // Setup colour and setup attachment (through the skin, then the default skin) of every slot.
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

    // The skin's attachment of that name for the slot, else the default skin's; null when neither has it.
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // Shows the named attachment in the slot ("" shows nothing). False, a log line and no change when the
    // slot or the attachment is missing.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // With a skin already set, each slot whose current attachment is the old skin's takes the new skin's
    // attachment of the same name, where the new skin has one. Without a skin, each slot with a setup
    // attachment takes the new skin's attachment of that name, where it has one. False, a log line and
    // no change when no skin has that name.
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

    // Skeleton-space vertices of the slot's region, mesh or bounding box attachment for the current
    // pose, as x, y pairs; false (and `out` emptied) for no or another attachment. Reuses out's storage.
    bool computeAttachmentVertices(const Slot& slot, std::vector<float>& out) const;
    // The box around the vertices of every slot's region and mesh attachment; Rect::ZERO when none.
    Rect getBounds() const;
    // getBounds() scaled by a node's scale (so a negative scale mirrors it) and moved by its position,
    // its rotation ignored: the box in the node's parent space.
    static Rect boundsInParent(const Rect& bounds, const Vec2& position, float scaleX, float scaleY);

private:
    const SkeletonData* m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    const Skin* m_skin = nullptr;
    Color4F m_color;
    float m_x = 0.0f;
    float m_y = 0.0f;
    // Scratch for getBounds, so bounds queries allocate once.
    mutable std::vector<float> m_scratch;
};

} // namespace engine
