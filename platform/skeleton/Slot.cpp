#include "platform/skeleton/Slot.h"

#include "platform/skeleton/SkeletonData.h"

namespace engine
{

Slot::Slot(const SlotData& data, Bone& bone) : m_color(data.color), m_data(&data), m_bone(&bone)
{
}

} // namespace engine
