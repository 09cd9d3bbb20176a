#pragma once

#include "platform/actions/ActionInstant.h"

namespace engine
{
class Node;
}

// Hides the node given at creation when a sequence reaches it; the action's own target is left alone.
// The node is retained for the life of the action, so it may be removed before the step comes.
class VKActionHide : public engine::ActionInstant
{
public:
    // Autoreleased. A null node makes an action that does nothing.
    static VKActionHide* create(engine::Node* node);

    void update(float progress) override;
    VKActionHide* clone() const override;

private:
    explicit VKActionHide(engine::Node* node);
    ~VKActionHide() override;

    engine::Node* m_node;
};
