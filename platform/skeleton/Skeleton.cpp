/*
 * Builds a posable skeleton from shared data and turns bone poses and constraints into world
 * transforms, attachment vertices and bounds. The constructor copies the data's order into its
 * vectors, so an index from the data is valid in the matching vector here. updateActive derives
 * the active flags from the current skin, and updateWorldTransform reads them to decide which
 * bones and constraints to run. Setters for pose, skin and position leave world transforms as they
 * were, so call updateWorldTransform before asking for vertices or bounds that should reflect the
 * change.
 */
#include "platform/skeleton/Skeleton.h"

#include "platform/log/Log.h"
#include "platform/skeleton/MeshAttachment.h"
#include "platform/skeleton/RegionAttachment.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cfloat>

namespace engine
{

Skeleton::Skeleton(const SkeletonData& data) : m_data(&data)
{
    // Reserved up front: bones and slots hold pointers into these vectors.
    m_bones.reserve(data.getBones().size());
    // Parents must precede children in the data: the parent pointer is taken from m_bones, which
    // so far holds just the bones already added.
    for (const BoneData& bone : data.getBones())
    {
        Bone* parent = bone.parent >= 0 ? &m_bones[static_cast<size_t>(bone.parent)] : nullptr;
        m_bones.emplace_back(bone, parent);
    }
    m_slots.reserve(data.getSlots().size());
    for (const SlotData& slot : data.getSlots())
        m_slots.emplace_back(slot, m_bones[static_cast<size_t>(slot.bone)]);
    // Bones come after their parents, so one pass marks every descendant of the moved bones.
    auto descendantsOf = [&data](const std::vector<int>& moved) {
        // Indexed by bone, and seeded with the bones the constraint moves itself. In a chain 0, 1,
        // 2, 3 with bone 1 moved, bone 2 is marked through its parent 1 and then bone 3 through 2,
        // giving the list 2, 3.
        std::vector<bool> isMoved(data.getBones().size(), false);
        for (int bone : moved)
            isMoved[static_cast<size_t>(bone)] = true;
        std::vector<int> descendants;
        for (const BoneData& bone : data.getBones())
        {
            const size_t index = static_cast<size_t>(bone.index);
            // A bone the constraint moves is left out even when its parent moved too, so the later
            // descendant pass does not recompute it over the constraint's result. With 1 and 2
            // moved in that chain, the list is just 3.
            if (bone.parent >= 0 && isMoved[static_cast<size_t>(bone.parent)] && !isMoved[index])
            {
                isMoved[index] = true;
                descendants.push_back(bone.index);
            }
        }
        return descendants;
    };
    std::vector<std::pair<int, ConstraintStep>> steps;
    for (const IkConstraintData& ik : data.getIkConstraints())
    {
        // The vector's size before the emplace_back below is the index this constraint is about to
        // get, so the step must be pushed first.
        steps.push_back({ik.order, {ConstraintStep::Kind::Ik, static_cast<int>(m_ikConstraints.size()),
                                    descendantsOf(ik.bones)}});
        m_ikConstraints.emplace_back(ik);
    }
    for (const TransformConstraintData& transform : data.getTransformConstraints())
    {
        steps.push_back({transform.order, {ConstraintStep::Kind::Transform,
                                           static_cast<int>(m_transformConstraints.size()),
                                           descendantsOf(transform.bones)}});
        m_transformConstraints.emplace_back(transform);
    }
    for (const PathConstraintData& path : data.getPathConstraints())
    {
        steps.push_back({path.order, {ConstraintStep::Kind::Path, static_cast<int>(m_pathConstraints.size()),
                                      descendantsOf(path.bones)}});
        m_pathConstraints.emplace_back(path);
    }
    // Stability matters: steps with equal order keep the sequence they were pushed in. An IK of
    // order 1, a transform of order 0 and a path of order 1 run as transform, IK, path.
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& step : steps)
        m_constraintSteps.push_back(std::move(step.second));
    // The flags must exist before updateWorldTransform indexes them. No skin is set yet, so bones
    // and constraints that require one start inactive.
    updateActive();
    setSlotsToSetupPose();
    updateWorldTransform();
}

// Rebuilds the four flag lists from m_skin, so it has to run again whenever the skin changes.
// Bones are settled first because the constraint tests read their flags.
void Skeleton::updateActive()
{
    m_isBoneActive.assign(m_bones.size(), true);
    for (size_t i = 0; i < m_bones.size(); ++i)
    {
        const BoneData& bone = m_bones[i].getData();
        // A bone that requires a skin is active when the current skin lists its index; without a
        // skin it is inactive.
        bool isActive = !bone.isSkinRequired ||
                        (m_skin && std::find(m_skin->getBones().begin(), m_skin->getBones().end(),
                                             static_cast<int>(i)) != m_skin->getBones().end());
        // A bone under an inactive parent is inactive too.
        if (bone.parent >= 0 && !m_isBoneActive[static_cast<size_t>(bone.parent)])
            isActive = false;
        m_isBoneActive[i] = isActive;
    }
    // A constraint poses while its skin (if it needs one) is set and its bones and target are active.
    auto isConstraintActive = [this](bool isSkinRequired, const std::vector<int>& listed, int index,
                                     const std::vector<int>& bones, int target) {
        bool isActive =
            !isSkinRequired || (m_skin && std::find(listed.begin(), listed.end(), index) != listed.end());
        // One inactive bone switches off the whole constraint, even if its other bones still pose.
        for (int bone : bones)
            isActive = isActive && m_isBoneActive[static_cast<size_t>(bone)];
        return isActive && m_isBoneActive[static_cast<size_t>(target)];
    };
    // Stands in for the skin's list when there is no skin. It is not searched then, because the
    // m_skin test in the lambda comes first.
    static const std::vector<int> kNone;
    m_isIkActive.assign(m_ikConstraints.size(), true);
    for (size_t i = 0; i < m_ikConstraints.size(); ++i)
    {
        const IkConstraintData& ik = m_ikConstraints[i].getData();
        m_isIkActive[i] = isConstraintActive(ik.isSkinRequired, m_skin ? m_skin->getIkConstraints() : kNone,
                                             static_cast<int>(i), ik.bones, ik.target);
    }
    m_isTransformActive.assign(m_transformConstraints.size(), true);
    for (size_t i = 0; i < m_transformConstraints.size(); ++i)
    {
        const TransformConstraintData& transform = m_transformConstraints[i].getData();
        m_isTransformActive[i] =
            isConstraintActive(transform.isSkinRequired, m_skin ? m_skin->getTransformConstraints() : kNone,
                               static_cast<int>(i), transform.bones, transform.target);
    }
    m_isPathActive.assign(m_pathConstraints.size(), true);
    for (size_t i = 0; i < m_pathConstraints.size(); ++i)
    {
        const PathConstraintData& path = m_pathConstraints[i].getData();
        // The target is a slot: its bone must pose.
        m_isPathActive[i] = isConstraintActive(path.isSkinRequired, m_skin ? m_skin->getPathConstraints() : kNone,
                                               static_cast<int>(i), path.bones,
                                               m_slots[static_cast<size_t>(path.target)].getData().bone);
    }
}

// Runs in two phases: a plain pass over the active bones, then the constraint steps on top of that
// result. A later step sees what earlier steps did to the bones, so the sorted order affects the
// final pose.
void Skeleton::updateWorldTransform()
{
    for (size_t i = 0; i < m_bones.size(); ++i)
    {
        if (m_isBoneActive[i])
            m_bones[i].updateWorldTransform(m_x, m_y);
    }
    for (const ConstraintStep& step : m_constraintSteps)
    {
        const size_t i = static_cast<size_t>(step.index);
        if (step.kind == ConstraintStep::Kind::Ik)
        {
            const IkConstraint& constraint = m_ikConstraints[i];
            const IkConstraintData& ik = constraint.getData();
            // Skipping with continue also passes over the descendant loop below, which is right
            // because no bone has moved.
            if (!m_isIkActive[i] || constraint.getMix() <= 0.0f)
                continue;
            const Bone& target = m_bones[static_cast<size_t>(ik.target)];
            // The list must name at least one bone, as the first is read unconditionally. One bone
            // takes the single-bone solve; otherwise the first two are used and further entries
            // are ignored.
            Bone& first = m_bones[static_cast<size_t>(ik.bones[0])];
            if (ik.bones.size() == 1)
                IkConstraint::apply(first, target, constraint.getMix(), ik.isCompressing, ik.isStretching,
                                    ik.isUniform, m_x, m_y);
            else
                IkConstraint::apply(first, m_bones[static_cast<size_t>(ik.bones[1])], target,
                                    constraint.getBendDirection(), ik.isStretching, ik.softness, constraint.getMix(),
                                    m_x, m_y);
        }
        else if (step.kind == ConstraintStep::Kind::Path)
        {
            PathConstraint& constraint = m_pathConstraints[i];
            // Both mixes must be exactly zero to skip, so a path that affects just rotation or
            // just translation still runs.
            if (!m_isPathActive[i] || (constraint.getRotateMix() == 0.0f && constraint.getTranslateMix() == 0.0f))
                continue;
            constraint.apply(*this);
        }
        else
        {
            const TransformConstraint& constraint = m_transformConstraints[i];
            if (!m_isTransformActive[i] || !constraint.hasEffect())
                continue;
            const TransformConstraintData& transform = constraint.getData();
            const Bone& target = m_bones[static_cast<size_t>(transform.target)];
            for (int bone : transform.bones)
                constraint.apply(m_bones[static_cast<size_t>(bone)], target, m_x, m_y);
        }
        // Brings the bones below the moved ones up to date before the next step reads them. The
        // list is parents first, so a child follows its recomputed parent.
        for (int bone : step.descendants)
        {
            if (m_isBoneActive[static_cast<size_t>(bone)])
                m_bones[static_cast<size_t>(bone)].updateAppliedWorldTransform(m_x, m_y);
        }
    }
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (Bone& bone : m_bones)
        bone.setToSetupPose();
    for (IkConstraint& constraint : m_ikConstraints)
        constraint.setToSetupPose();
    for (TransformConstraint& constraint : m_transformConstraints)
        constraint.setToSetupPose();
    for (PathConstraint& constraint : m_pathConstraints)
        constraint.setToSetupPose();
}

// Rebuilds the draw order from nothing as pointers into m_slots, which discards any reordering
// made since. Attachments are looked up through the current skin, so the result depends on which
// skin is set.
void Skeleton::setSlotsToSetupPose()
{
    m_drawOrder.clear();
    for (size_t i = 0; i < m_slots.size(); ++i)
    {
        Slot& slot = m_slots[i];
        slot.setColor(slot.getData().color);
        slot.setDarkColor(slot.getData().darkColor);
        const std::string& name = slot.getData().attachmentName;
        // An empty setup name leaves the slot showing nothing, and so does a name that neither
        // skin has.
        slot.setAttachment(name.empty() ? nullptr : getAttachment(static_cast<int>(i), name));
        slot.getDeform().clear();
        m_drawOrder.push_back(&slot);
    }
}

Bone* Skeleton::getRootBone()
{
    return m_bones.empty() ? nullptr : &m_bones.front();
}

// The index found in the data applies directly to m_bones, since the constructor added the bones
// in data order.
Bone* Skeleton::findBone(const std::string& name)
{
    const int index = m_data->findBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

Slot* Skeleton::findSlot(const std::string& name)
{
    const int index = m_data->findSlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

const Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const
{
    if (m_skin)
    {
        if (const Attachment* found = m_skin->getAttachment(slotIndex, name))
            return found;
    }
    const Skin* fallback = m_data->getDefaultSkin();
    return fallback ? fallback->getAttachment(slotIndex, name) : nullptr;
}

// Both lookups finish before the slot is touched, so a failure leaves it showing what it did. An
// empty attachment name skips the second lookup and clears the slot.
bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    const int index = m_data->findSlotIndex(slotName);
    if (index < 0)
    {
        ENGINE_LOG("Skeleton::setAttachment: no slot %s", slotName.c_str());
        return false;
    }
    const Attachment* attachment = nullptr;
    if (!attachmentName.empty())
    {
        attachment = getAttachment(index, attachmentName);
        if (!attachment)
        {
            ENGINE_LOG("Skeleton::setAttachment: no attachment %s in slot %s", attachmentName.c_str(),
                       slotName.c_str());
            return false;
        }
    }
    m_slots[static_cast<size_t>(index)].setAttachment(attachment);
    return true;
}

// Swaps attachments while m_skin is still the old skin, because the names are found through it.
// World transforms are not recomputed here, so newly active bones pose at the next
// updateWorldTransform.
bool Skeleton::setSkin(const std::string& name)
{
    const Skin* skin = m_data->findSkin(name);
    if (!skin)
    {
        ENGINE_LOG("Skeleton::setSkin: no skin %s", name.c_str());
        return false;
    }
    for (size_t i = 0; i < m_slots.size(); ++i)
    {
        Slot& slot = m_slots[i];
        const int slotIndex = static_cast<int>(i);
        const std::string* attachmentName = nullptr;
        if (m_skin)
        {
            // Only where the old skin's attachment is the one showing.
            if (slot.getAttachment())
                attachmentName = m_skin->findNameOf(slotIndex, slot.getAttachment());
        }
        else if (!slot.getData().attachmentName.empty())
            attachmentName = &slot.getData().attachmentName;
        // No name means the slot is empty, shows something the old skin does not hold, or has no
        // setup attachment. It keeps what it has.
        if (!attachmentName)
            continue;
        if (const Attachment* replacement = skin->getAttachment(slotIndex, *attachmentName))
            slot.setAttachment(replacement);
    }
    m_skin = skin;
    updateActive();
    return true;
}

void Skeleton::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

// Picks the computation by attachment type and sizes the output before handing over its raw
// pointer, as the callee writes straight into it.
bool Skeleton::computeAttachmentVertices(const Slot& slot, std::vector<float>& out) const
{
    out.clear();
    const Attachment* attachment = slot.getAttachment();
    if (!attachment)
        return false;
    if (attachment->getType() == AttachmentType::Region)
    {
        out.resize(RegionAttachment::kVertexCount * 2);
        static_cast<const RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(), out.data());
        return true;
    }
    if (attachment->getType() == AttachmentType::Point)
        return false;
    // Types other than region and point are taken to be vertex attachments, and static_cast does
    // not check that. A new type outside that family needs its own branch above.
    const auto* vertices = static_cast<const VertexAttachment*>(attachment);
    out.resize(static_cast<size_t>(vertices->getWorldVerticesLength()));
    vertices->computeWorldVertices(*this, slot, out.data());
    return true;
}

Rect Skeleton::getBounds() const
{
    // The box starts inside out so that the first vertex replaces both limits. The maxima use
    // -FLT_MAX because FLT_MIN is the smallest positive normal float, not the most negative one.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Slot& slot : m_slots)
    {
        const Attachment* attachment = slot.getAttachment();
        const bool isDrawn = attachment && (attachment->getType() == AttachmentType::Region ||
                                            attachment->getType() == AttachmentType::Mesh ||
                                            attachment->getType() == AttachmentType::LinkedMesh);
        if (!isDrawn)
            continue;
        // The result can be ignored: the types let through above make the call return true, and it
        // refills m_scratch for each slot.
        computeAttachmentVertices(slot, m_scratch);
        for (size_t i = 0; i + 1 < m_scratch.size(); i += 2)
        {
            minX = std::min(minX, m_scratch[i]);
            maxX = std::max(maxX, m_scratch[i]);
            minY = std::min(minY, m_scratch[i + 1]);
            maxY = std::max(maxY, m_scratch[i + 1]);
        }
    }
    // Still inside out means no vertex was counted, and subtracting would give a meaningless size.
    if (minX > maxX)
        return Rect::ZERO;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// A negative scale swaps the edges, so the smaller product becomes the origin and the size is an
// absolute difference. For x from 10 to 30, scaleX -2 and position.x 100, the products are -20 and
// -60, giving an origin of 40 and a width of 40.
Rect Skeleton::boundsInParent(const Rect& bounds, const Vec2& position, float scaleX, float scaleY)
{
    const float x1 = bounds.getMinX() * scaleX, x2 = bounds.getMaxX() * scaleX;
    const float y1 = bounds.getMinY() * scaleY, y2 = bounds.getMaxY() * scaleY;
    return Rect(position.x + std::min(x1, x2), position.y + std::min(y1, y2), std::abs(x2 - x1),
                std::abs(y2 - y1));
}

} // namespace engine
