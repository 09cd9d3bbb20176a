#pragma once

#include "platform/scene/Node.h"

namespace engine
{

class GLProgramState;

// Draws its children only where its stencil node covers. The stencil is retained, not a child: it is drawn
// into the stencil buffer with the clipping node's transform (so it may live elsewhere in the tree too),
// never into colour. With an alpha threshold below 1, stencil texels whose alpha is at or below it leave no
// mark (the stencil's sprites are drawn through the alpha-test program for that pass only). Clipping nodes
// nest (one stencil bit per level, 8 levels); the GL stencil state is restored after the children.
class ClippingNode : public Node
{
public:
    // Autoreleased.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil; }
    // 1 (the default) marks every drawn stencil pixel.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return m_alphaThreshold; }
    // Inverted: children show where the stencil is not.
    void setInverted(bool inverted) { m_isInverted = inverted; }
    bool isInverted() const { return m_isInverted; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, bool parentTransformChanged) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    // Submits the stencil node's drawing, its sprites switched to the alpha-test state while they are visited.
    void visitStencil(Renderer* renderer, const AffineTransform& transform);

    Node* m_stencil = nullptr;
    float m_alphaThreshold = 1.0f;
    bool m_isInverted = false;
    GLProgramState* m_alphaTestState = nullptr;
};

} // namespace engine
