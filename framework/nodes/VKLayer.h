#pragma once

#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKLayerProtectedNodeOwner.h"
#include "platform/scene/Layer.h"

#include <memory>

// The framework's layer: an engine layer that carries VKBase, can clip what it draws (itself and everything
// below it) to a rectangle with the scissor test, and can hold a protected node (VKLayerProtectedNodeOwner)
// drawn right after the layer and before its children of z 0 and above. Base of the layout layer, the scroll
// layers, the dialog kit, the scene base and most of the game's own layers. Its picture operations act on its
// framework children, and its content rectangle is the union of theirs. Reference counted like any node;
// main thread only.
class VKLayer : public VKLayerProtectedNodeOwner<engine::Layer>, public VKBase
{
public:
    // Autoreleased; null when the engine layer's initialisation fails. The layer covers the window.
    static VKLayer* create();

    // Turns clipping on. inParent: rect is in the parent's space, else in the layer's own space. Points.
    void setClipArea(const engine::Rect& rect, bool inParent);
    // Keeps the rectangle.
    void setClipEnabled(bool enabled);
    bool isClipAreaEnabled() const { return m_clipEnabled; }
    const engine::Rect& getClipArea() const { return m_clipArea; }
    bool isClipAreaInParent() const { return m_clipAreaInParent; }
    // The scissor box of the last drawn frame, in pixels of the target drawn into; zero when the clip fell
    // wholly outside an enclosing clip.
    engine::Rect getScreenClipRect() const;

    // May seed the content rectangle's bounds (world points) before the children are added in.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    // Own rectangle (0, 0, content size) in node space, and its bounding box in world space.
    virtual engine::Rect getSelfRectInNode();
    virtual engine::Rect getSelfRectInWorld();

    // --- Node kind. loadSpriteTexture shows the layer and unloadSpriteTexture hides it; both, like the
    // suffix operations, are passed on to every framework child (plain children are skipped).
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    // The size of the content rectangle in world.
    engine::Size getContentScaleSize() override;
    // The union of the framework children's world rectangles; the own world rectangle without any.
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    // A VKLayer with the same content size and anchor handling, the copied properties, copies of the
    // protected node's children in its own protected node, and copies of the children. Autoreleased.
    VKBase* clone(bool withTouch, bool clonePlainChildren) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    int getVKInstanceType() const override { return kInstanceLayer; }

    // --- Engine hooks (the others are VKLayerProtectedNodeOwner's). Enter and exit run VKBase's handling
    // first. While clipping, the drawing is bracketed by the two scissor commands.
    void onEnter() override;
    void onExit() override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
        bool parentTransformChanged) override;

protected:
    VKLayer();

private:
    // Written by the scissor commands while the frame executes; shared with them so that a command queued
    // for a layer that is gone touches no freed memory.
    struct ScissorState;
    // The commands' work: on before the layer's drawing (worldArea is the clip area in world points), off
    // after it.
    static void scissorOn(engine::Renderer* renderer, ScissorState& state, const engine::Rect& worldArea);
    static void scissorOff(engine::Renderer* renderer, const ScissorState& state);

    engine::Rect m_clipArea;
    bool m_clipAreaInParent = false;
    bool m_clipEnabled = false;
    std::shared_ptr<ScissorState> m_scissor;
};
