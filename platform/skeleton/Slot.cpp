#include "platform/skeleton/Slot.h"

#include "platform/skeleton/SkeletonData.h"

namespace engine
{

Slot::Slot(const SlotData& data, Bone& bone)
    : m_color(data.color), m_darkColor(data.darkColor), m_data(&data), m_bone(&bone)
{
}

void Slot::setAttachment(const Attachment* attachment)
{
    // Attachment keys set the same attachment every frame; that must keep the deform.
    if (attachment == m_attachment)
        return;
    m_attachment = attachment;
    m_deform.clear();
}

} // namespace engine
