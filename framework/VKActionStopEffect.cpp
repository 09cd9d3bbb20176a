/*
 * Stops one sound effect from within an action: update passes the stored id to the audio engine
 * whatever the progress, and clone creates a separate autoreleased action with the same id.
 */
#include "framework/VKActionStopEffect.h"

#include "platform/audio/AudioEngine.h"

namespace
{

// The sound manager's stop of one effect.
void stopEffect(unsigned audioId)
{
    engine::AudioEngine::getInstance().stop(static_cast<int>(audioId));
}

} // namespace

VKActionStopEffect* VKActionStopEffect::create(unsigned audioId)
{
    return engine::autoreleaseIfInitialised(new VKActionStopEffect(audioId), true);
}

void VKActionStopEffect::update(float progress)
{
    stopEffect(m_audioId);
}

VKActionStopEffect* VKActionStopEffect::clone() const
{
    return create(m_audioId);
}
