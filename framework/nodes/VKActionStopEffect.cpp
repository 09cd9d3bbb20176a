/*
 * Hands the stored audio id to VKUtils::stopEffect, cast from unsigned to int; the action's own
 * target plays no part.
 */
#include "framework/nodes/VKActionStopEffect.h"

#include "framework/services/VKUtils.h"

VKActionStopEffect* VKActionStopEffect::create(unsigned audioId)
{
    return engine::autoreleaseIfInitialised(new VKActionStopEffect(audioId), true);
}

void VKActionStopEffect::update(float progress)
{
    VKUtils::stopEffect(static_cast<int>(m_audioId));
}

VKActionStopEffect* VKActionStopEffect::clone() const
{
    return create(m_audioId);
}
