#pragma once

#include "platform/actions/ActionInstant.h"

// Switches the target's framework enabled state (VKBase::setEnabled) when a sequence reaches it; a plain engine
// target is left alone.
class VKActionSetEnabled : public engine::ActionInstant
{
public:
    // Autoreleased.
    static VKActionSetEnabled* create(bool enabled, bool recursive);

    void update(float progress) override;
    VKActionSetEnabled* clone() const override;

private:
    VKActionSetEnabled(bool enabled, bool recursive) : m_enabled(enabled), m_recursive(recursive) {}

    bool m_enabled;
    bool m_recursive;
};
