/*
 * Passes the two stored flags to the VKBase part of the target; a null target, or one without that
 * part, converts to null and is skipped.
 */
#include "framework/nodes/VKActionSetEnabled.h"

#include "framework/nodes/VKBase.h"
#include "platform/scene/Node.h"

VKActionSetEnabled* VKActionSetEnabled::create(bool enabled, bool recursive)
{
    return engine::autoreleaseIfInitialised(new VKActionSetEnabled(enabled, recursive), true);
}

void VKActionSetEnabled::update(float progress)
{
    if (VKBase* base = VKBase::convertToVKBase(m_target))
        base->setEnabled(m_enabled, m_recursive);
}

VKActionSetEnabled* VKActionSetEnabled::clone() const
{
    return create(m_enabled, m_recursive);
}
