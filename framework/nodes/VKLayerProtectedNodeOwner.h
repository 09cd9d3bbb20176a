#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstdint>

namespace engine
{
class Node;
class Renderer;
} // namespace engine

class VKLayerProtectedNode;

// The engine node class EngineNode (engine::Layer or engine::Sprite) with a protected node: made on first use,
// retained until the owner goes, drawn right after the owner and before its children of z 0 and above, and
// given the owner's life-cycle calls, displayed colour and opacity after the engine's own handling. Switching
// cascading off gives it full opacity / white. Main thread only.
template <class EngineNode>
class VKLayerProtectedNodeOwner : public EngineNode
{
public:
    bool hasProtectedNode() const { return m_protectedNode != nullptr; }
    // Borrowed. Not a child: see VKLayerProtectedNode.
    engine::Node* getProtectedNode();
    // The protected node when there is one; never makes it.
    engine::Node* getOverlayNode() const override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void setCascadeOpacityEnabled(bool enabled) override;
    void setCascadeColorEnabled(bool enabled) override;
    // The engine's drawing without a protected node, else the protected order.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
        bool parentTransformChanged) override;

protected:
    VKLayerProtectedNodeOwner() = default;
    ~VKLayerProtectedNodeOwner() override;

private:
    VKLayerProtectedNode* m_protectedNode = nullptr;
};
