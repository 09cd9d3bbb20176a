#pragma once

#include "framework/nodes/VKSprite.h"

// A framework picture (VKSprite: touch, lazy and suffix loads, protected node) that draws itself and everything
// under it with the GL blend equation switched to subtract or reverse subtract. The change holds for exactly
// what the renderer executes between the two commands this node queues around its subtree; afterwards the
// equation is back to add (not to whatever it was before, so such sprites do not nest). Its clone is a plain
// VKSprite. Main thread only.
class VKSpriteBlendEquation : public VKSprite
{
public:
    static constexpr int kModeAdd = 0;
    static constexpr int kModeSubtract = 1;
    static constexpr int kModeReverseSubtract = 2;

    // Autoreleased, never null: when the picture cannot be loaded (logged) the node is an empty sprite that
    // still remembers file.
    static VKSpriteBlendEquation* create(const char* file);

    // Add makes no GL call at all.
    void setBlendGlFuncAdd() { m_mode = kModeAdd; }
    void setBlendGlFuncSubtract() { m_mode = kModeSubtract; }
    void setBlendGlFuncReverseSutract() { m_mode = kModeReverseSubtract; }
    int getMode() const { return m_mode; }

    // Queues the before command, the subtree (protected node included), then the after command, at the node's
    // global z, also while the node is invisible.
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
        bool parentTransformChanged) override;

protected:
    VKSpriteBlendEquation() = default;

    // Run by the renderer: the equation for the mode, and back to add.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

private:
    int m_mode = kModeAdd;
};
