#pragma once

#include "platform/actions/ActionInstant.h"

namespace engine
{
class Node;
}

// Shows the node given at creation when a sequence reaches it; the action's own target is left alone.
// The node is retained for the life of the action, so it may be removed before the step comes.
class VKActionShow : public engine::ActionInstant
{
public:
    // Autoreleased. A null node makes an action that does nothing.
    static VKActionShow* create(engine::Node* node);

    void update(float progress) override;
    VKActionShow* clone() const override;

private:
    explicit VKActionShow(engine::Node* node);
    ~VKActionShow() override;

    engine::Node* m_node;
};
