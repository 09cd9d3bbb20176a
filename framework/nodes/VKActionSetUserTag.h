#pragma once

#include "platform/actions/ActionInstant.h"

// Sets the target's framework user tag (VKBase::setUserTag) when a sequence reaches it; a plain engine target
// is left alone.
class VKActionSetUserTag : public engine::ActionInstant
{
public:
    // Autoreleased.
    static VKActionSetUserTag* create(float tag);

    void update(float progress) override;
    VKActionSetUserTag* clone() const override;

private:
    explicit VKActionSetUserTag(float tag) : m_tag(tag) {}

    float m_tag;
};
