#pragma once

#include "platform/actions/ActionInstant.h"

// Sets the target's local z order when a sequence reaches it.
class VKActionSetZOrder : public engine::ActionInstant
{
public:
    // Autoreleased.
    static VKActionSetZOrder* create(int z);

    void update(float progress) override;
    VKActionSetZOrder* clone() const override;

private:
    explicit VKActionSetZOrder(int z) : m_z(z) {}

    int m_z;
};
