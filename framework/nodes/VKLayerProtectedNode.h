#pragma once

#include "platform/scene/Node.h"

namespace engine
{
class Renderer;
}

// The protected node of a framework layer or sprite: a plain node that its owner draws right after itself and
// before its children of z 0 and above. It is not one of the owner's children, but its parent link is the
// owner, so what it holds sees the owner's transform, colour and visibility. The owner retains it, passes the
// life-cycle calls on to it and calls dropOwner before releasing it. Main thread only.
class VKLayerProtectedNode : public engine::Node
{
public:
    // Autoreleased; cascade colour and opacity on. Enters the stage at once when the owner is running.
    static VKLayerProtectedNode* create(engine::Node* owner);

    // Clears the parent link; the owner calls it before it releases the node.
    void dropOwner();

    // The owner's drawing in protected order: children with z < 0, the owner itself, the protected node (may
    // be null), then the other children. ownerWorld is the owner's node-to-world transform of this visit.
    static void visitInOrder(engine::Node* owner, VKLayerProtectedNode* protectedNode, engine::Renderer* renderer,
        const engine::AffineTransform& ownerWorld, bool transformChanged);

private:
    VKLayerProtectedNode() = default;
};
