#pragma once

#include "platform/scene/Node.h"

namespace engine
{

// A node that covers the window: anchor in the middle, ignored for position; init sizes it to the window.
// A layer whose init never ran keeps size 0 and still works.
class Layer : public Node
{
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

} // namespace engine
