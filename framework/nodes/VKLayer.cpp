// Clipping: the layer queues a command before and after its drawing. The first turns the scissor test on
// with the clip area in pixels of the target being drawn, intersected with a scissor box already in force
// (so nested clipping layers clip to the overlap of their areas); the second puts back what was there. The
// area's world rectangle is fixed when the layer is visited and turned into pixels when the command runs,
// from the target's own viewport and scale. A screen capture instead reuses the box of the last frame on
// screen, moved into the capture's picture: the game captures only scenes that have been shown.
#include "framework/nodes/VKLayer.h"

#include "framework/services/VKUtils.h"
#include "platform/render/GL.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"

#include <cmath>
#include <vector>

namespace
{

// Initial bounds of the content rectangle; no content lies this far out.
constexpr float kNoContentEdge = 99999.0f;

struct PixelBox
{
    GLint x;
    GLint y;
    GLsizei width;
    GLsizei height;
};

PixelBox toPixelBox(const engine::Rect& rect)
{
    // glScissor takes whole pixels. lround goes to the nearest one, halves away from zero, so 10.4
    // becomes 10 and 10.5 becomes 11; a plain cast would cut both to 10.
    return {static_cast<GLint>(std::lround(rect.origin.x)), static_cast<GLint>(std::lround(rect.origin.y)),
        static_cast<GLsizei>(std::lround(rect.size.width)), static_cast<GLsizei>(std::lround(rect.size.height))};
}

void setScissorBox(const engine::Rect& rect)
{
    const PixelBox box = toPixelBox(rect);
    GL_CHECK(glScissor(box.x, box.y, box.width, box.height));
}

// The rectangles must overlap. Spans 0..100 and 60..200 give 60 with width 40, but 0..50 and
// 80..200 would give width -30, which glScissor rejects, so scissorOn tests for overlap first.
engine::Rect intersection(const engine::Rect& a, const engine::Rect& b)
{
    const float minX = std::fmax(a.getMinX(), b.getMinX());
    const float minY = std::fmax(a.getMinY(), b.getMinY());
    const float maxX = std::fmin(a.getMaxX(), b.getMaxX());
    const float maxY = std::fmin(a.getMaxY(), b.getMaxY());
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

// What the "on" command leaves for its "off" command, for getScreenClipRect and for later
// captures. previousScissorBox means something only while hadScissor is true. Both queued commands
// share ownership, so the state outlives the layer if the layer goes before they run.
struct VKLayer::ScissorState
{
    engine::Rect screenClipRect;
    bool hadScissor = false;
    engine::Rect previousScissorBox;
};

VKLayer* VKLayer::create()
{
    auto* layer = new VKLayer();
    return engine::autoreleaseIfInitialised(layer, layer->init());
}

VKLayer::VKLayer()
{
    // Lets opacity and colour set on the layer reach its children.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void VKLayer::setClipArea(const engine::Rect& rect, bool inParent)
{
    // Setting an area also switches clipping on. The rectangle is in the parent's space with
    // inParent, otherwise in the layer's own; it takes effect at the next visit.
    m_clipArea = rect;
    m_clipAreaInParent = inParent;
    m_clipEnabled = true;
}

void VKLayer::setClipEnabled(bool enabled)
{
    // The area is kept, so clipping can be switched off and on again without setting it anew.
    m_clipEnabled = enabled;
}

engine::Rect VKLayer::getScreenClipRect() const
{
    // Target pixels from the last clipped drawing outside a capture, before rounding; an empty
    // rectangle until there has been one.
    return m_scissor ? m_scissor->screenClipRect : engine::Rect();
}

// Leaves the edges untouched, so here the content rectangle starts out with no extent of its own
// and grows from the children.
void VKLayer::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY)
{
}

engine::Rect VKLayer::getSelfRectInNode()
{
    return engine::Rect(engine::Vec2::ZERO, getContentSize());
}

engine::Rect VKLayer::getSelfRectInWorld()
{
    return getNodeToWorldTransform().apply(getSelfRectInNode());
}

void VKLayer::loadSpriteTexture(bool async)
{
    setVisible(true);
    // The loop walks a copy, so a child list that changes during a call does not invalidate the
    // iteration. Children that are not VKBase nodes are skipped.
    const std::vector<engine::Node*> children = getChildren();
    for (engine::Node* child : children)
    {
        if (VKBase* base = convertToVKBase(child))
            base->loadSpriteTexture(async);
    }
}

void VKLayer::unloadSpriteTexture()
{
    setVisible(false);
    const std::vector<engine::Node*> children = getChildren();
    for (engine::Node* child : children)
    {
        if (VKBase* base = convertToVKBase(child))
            base->unloadSpriteTexture();
    }
}

// Unlike plain loading and unloading, the two suffix variants leave the layer's visibility alone.
void VKLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async)
{
    const std::vector<engine::Node*> children = getChildren();
    for (engine::Node* child : children)
    {
        if (VKBase* base = convertToVKBase(child))
            base->loadSpriteTextureAddSuffix(suffix, extra, async);
    }
}

void VKLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async)
{
    const std::vector<engine::Node*> children = getChildren();
    for (engine::Node* child : children)
    {
        if (VKBase* base = convertToVKBase(child))
            base->loadSpriteTextureRemoveSuffix(suffix, async);
    }
}

engine::Size VKLayer::getContentScaleSize()
{
    // Measured in world space, so the scale of the layer and its ancestors is included.
    return getContentRectInWorld().size;
}

engine::Rect VKLayer::getContentRectInWorld()
{
    if (getChildren().empty())
        return getSelfRectInWorld();
    // The edges start inside out, so the first child's rectangle replaces all four. Children
    // spanning 10..60 and 40..120 in x then give minX 10 and width 110.
    float minX = kNoContentEdge;
    float minY = kNoContentEdge;
    float maxX = -kNoContentEdge;
    float maxY = -kNoContentEdge;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    for (engine::Node* child : getChildren())
    {
        VKBase* base = convertToVKBase(child);
        if (!base)
            continue;
        const engine::Rect rect = base->getContentRectInWorld();
        minX = std::fmin(minX, rect.getMinX());
        minY = std::fmin(minY, rect.getMinY());
        maxX = std::fmax(maxX, rect.getMaxX());
        maxY = std::fmax(maxY, rect.getMaxY());
    }
    // An untouched minX means that neither the hook nor a VKBase child supplied bounds. The exact
    // comparison works because the constant is passed through unchanged; without this test the
    // result would have a negative size.
    if (minX == kNoContentEdge)
        return getSelfRectInWorld();
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

engine::Rect VKLayer::getContentRectInNode()
{
    return getWorldToNodeTransform().apply(getContentRectInWorld());
}

VKBase* VKLayer::clone(bool withTouch, bool clonePlainChildren)
{
    VKLayer* copy = VKLayer::create();
    if (!copy)
        return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    // The protected children are cloned in their own pass, since they hang under a separate node;
    // a layer without that node skips the pass.
    if (hasProtectedNode())
        cloneSubNodes(getProtectedNode(), copy->getProtectedNode(), withTouch, clonePlainChildren);
    cloneSubNodes(this, copy, withTouch, clonePlainChildren);
    return copy;
}

void VKLayer::onEnter()
{
    doOnEnter();
    VKLayerProtectedNodeOwner::onEnter();
}

void VKLayer::onExit()
{
    doOnExit();
    VKLayerProtectedNodeOwner::onExit();
}

void VKLayer::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
    bool parentTransformChanged)
{
    if (!isVisible())
        return;
    // Decided once, so the two commands are queued as a pair or not at all, even if clipping is
    // switched while the children are visited.
    const bool clipping = m_clipEnabled && renderer;
    if (clipping)
    {
        // With an area in the parent's space the window stays put while the layer moves beneath
        // it, as in scrolling; otherwise it moves with the layer. Both branches give a temporary
        // whose life the reference extends to the end of the block.
        const engine::AffineTransform& areaTransform =
            m_clipAreaInParent ? parentTransform : getNodeToParentTransform().concat(parentTransform);
        const engine::Rect worldArea = areaTransform.apply(m_clipArea);
        // Made on the first clipped visit: most layers never clip.
        if (!m_scissor)
            m_scissor = std::make_shared<ScissorState>();
        std::shared_ptr<ScissorState> state = m_scissor;
        // worldArea is captured by value because the command runs after this block has ended.
        // Queuing before the base visit puts it ahead of the children's drawing at the same global
        // z order.
        renderer->addCustomCommand(
            getGlobalZOrder(), [renderer, state, worldArea]() { scissorOn(renderer, *state, worldArea); });
    }

    VKLayerProtectedNodeOwner::visit(renderer, parentTransform, parentTransformChanged);

    if (clipping)
    {
        std::shared_ptr<ScissorState> state = m_scissor;
        renderer->addCustomCommand(getGlobalZOrder(), [renderer, state]() { scissorOff(renderer, *state); });
    }
}

void VKLayer::scissorOn(engine::Renderer* renderer, ScissorState& state, const engine::Rect& worldArea)
{
    GLboolean wasOn = GL_FALSE;
    GL_CHECK(wasOn = glIsEnabled(GL_SCISSOR_TEST));
    // Recorded before the test is enabled below; asked afterwards, it would be true every time and
    // the outer state would be lost.
    state.hadScissor = wasOn == GL_TRUE;
    if (state.hadScissor)
    {
        GLint box[4] = {0, 0, 0, 0};
        GL_CHECK(glGetIntegerv(GL_SCISSOR_BOX, box));
        state.previousScissorBox = engine::Rect(static_cast<float>(box[0]), static_cast<float>(box[1]),
            static_cast<float>(box[2]), static_cast<float>(box[3]));
    }
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    if (VKUtils::s_isCaptureScreen)
    {
        // A capture reuses the box of the last frame on screen, moved into the capture's picture.
        const engine::Director* director = engine::Director::getInstance();
        const engine::Rect viewport = director->getViewportRect();
        // Works on a copy, so the stored on-screen box survives for further captures. It already
        // includes the overlap with an outer clip, so no intersection is needed here.
        engine::Rect box = state.screenClipRect;
        box.origin.x -= viewport.origin.x;
        box.origin.y -= viewport.origin.y;
        if (!VKUtils::s_isCaptureScreenFrameSize)
        {
            // Turns frame pixels into unscaled units. A box at (110, 60) of 200 x 100, with the
            // viewport at (10, 20) and scale 2, becomes (100, 40) and then (50, 20) of 100 x 50.
            // The offset is added after the division and is therefore not scaled.
            box = engine::Rect(box.origin.x / director->getScaleX(), box.origin.y / director->getScaleY(),
                box.size.width / director->getScaleX(), box.size.height / director->getScaleY());
        }
        box.origin.x += VKUtils::s_isCaptureScreenOffset.x;
        box.origin.y += VKUtils::s_isCaptureScreenOffset.y;
        setScissorBox(box);
        return;
    }
    const engine::RenderTarget& target = renderer->getCurrentTarget();
    // With the viewport at (0, 40) and scale 2, a world area at (10, 20) of 100 x 50 becomes (20,
    // 80) of 200 x 100.
    engine::Rect screen(target.viewportPixels.origin.x + target.scaleX * worldArea.origin.x,
        target.viewportPixels.origin.y + target.scaleY * worldArea.origin.y, worldArea.size.width * target.scaleX,
        worldArea.size.height * target.scaleY);
    if (state.hadScissor)
    {
        // Areas that do not meet give a box of zero size, which lets no pixel through, so the
        // layer's drawing is hidden entirely.
        screen = screen.intersectsRect(state.previousScissorBox) ? intersection(screen, state.previousScissorBox)
                                                                 : engine::Rect::ZERO;
    }
    state.screenClipRect = screen;
    setScissorBox(screen);
}

void VKLayer::scissorOff(engine::Renderer* renderer, const ScissorState& state)
{
    renderer->applyCurrentViewport();
    // Inside another clipping layer the outer box has to return; disabling the test would leave
    // the outer layer's remaining children unclipped.
    if (state.hadScissor)
        setScissorBox(state.previousScissorBox);
    else
        GL_CHECK(glDisable(GL_SCISSOR_TEST));
}
