/*
 * Writes the stored tag to the VKBase part of the target, which convertToVKBase answers as null
 * for a plain or null target.
 */
#include "framework/nodes/VKActionSetUserTag.h"

#include "framework/nodes/VKBase.h"
#include "platform/scene/Node.h"

VKActionSetUserTag* VKActionSetUserTag::create(float tag)
{
    return engine::autoreleaseIfInitialised(new VKActionSetUserTag(tag), true);
}

void VKActionSetUserTag::update(float progress)
{
    if (VKBase* base = VKBase::convertToVKBase(m_target))
        base->setUserTag(m_tag);
}

VKActionSetUserTag* VKActionSetUserTag::clone() const
{
    return create(m_tag);
}
