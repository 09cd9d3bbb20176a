#pragma once

#include "platform/actions/ActionInstant.h"

// Stops one playing sound effect, by audio id, when a sequence reaches it. An id that no longer plays is
// ignored.
class VKActionStopEffect : public engine::ActionInstant
{
public:
    // Autoreleased.
    static VKActionStopEffect* create(unsigned audioId);

    void update(float progress) override;
    VKActionStopEffect* clone() const override;

private:
    explicit VKActionStopEffect(unsigned audioId) : m_audioId(audioId) {}

    unsigned m_audioId;
};
