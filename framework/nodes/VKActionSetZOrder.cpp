/*
 * Gives the target the stored local z order whenever update runs, and does nothing while there is
 * no target.
 */
#include "framework/nodes/VKActionSetZOrder.h"

#include "platform/scene/Node.h"

VKActionSetZOrder* VKActionSetZOrder::create(int z)
{
    return engine::autoreleaseIfInitialised(new VKActionSetZOrder(z), true);
}

void VKActionSetZOrder::update(float progress)
{
    if (m_target)
        m_target->setLocalZOrder(m_z);
}

VKActionSetZOrder* VKActionSetZOrder::clone() const
{
    return create(m_z);
}
