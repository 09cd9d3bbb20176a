/*
 * Finds the parts of a loaded skeleton by exact name. Each lookup scans its list from the front,
 * so the first of two equal names wins and the cost grows with the list. Parts kept by value are
 * found as an index, or -1; parts kept behind unique_ptr as a borrowed pointer, or null. The bone
 * and slot pointers are built on top of their index lookups.
 */
#include "platform/skeleton/SkeletonData.h"

namespace engine
{

namespace
{

template <class Item>
int indexByName(const std::vector<Item>& items, const std::string& name)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

template <class Item>
const Item* pointerByName(const std::vector<std::unique_ptr<Item>>& items, const std::string& name)
{
    for (const auto& item : items)
    {
        if (item->getName() == name)
            return item.get();
    }
    return nullptr;
}

} // namespace

// Points into m_bones, so the result is good only while that vector neither grows nor is
// destroyed.
const BoneData* SkeletonData::findBone(const std::string& name) const
{
    const int index = findBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

int SkeletonData::findBoneIndex(const std::string& name) const
{
    return indexByName(m_bones, name);
}

const SlotData* SkeletonData::findSlot(const std::string& name) const
{
    const int index = findSlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

int SkeletonData::findSlotIndex(const std::string& name) const
{
    return indexByName(m_slots, name);
}

const Skin* SkeletonData::findSkin(const std::string& name) const
{
    return pointerByName(m_skins, name);
}

// Compares the name field directly, since EventData has no getName for pointerByName to call.
const EventData* SkeletonData::findEvent(const std::string& name) const
{
    for (const auto& event : m_events)
    {
        if (event->name == name)
            return event.get();
    }
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const
{
    return pointerByName(m_animations, name);
}

int SkeletonData::findIkConstraintIndex(const std::string& name) const
{
    return indexByName(m_ikConstraints, name);
}

int SkeletonData::findTransformConstraintIndex(const std::string& name) const
{
    return indexByName(m_transformConstraints, name);
}

int SkeletonData::findPathConstraintIndex(const std::string& name) const
{
    return indexByName(m_pathConstraints, name);
}

} // namespace engine
