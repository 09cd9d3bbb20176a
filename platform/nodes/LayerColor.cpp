/*
 * Fills a rectangle with one colour from four vertices that are prepared ahead of drawing. Corner
 * positions are written in setContentSize and vertex colours in updateColor, so draw only picks a
 * shader and blend and hands the quad to the renderer. The create and init overloads all end in
 * the three-argument initWithColor, which sets colour, size and vertices together.
 */
#include "platform/nodes/LayerColor.h"

#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/scene/Director.h"

namespace engine
{

LayerColor::LayerColor() : m_blend(BlendFunc::ALPHA_NON_PREMULTIPLIED) {}

LayerColor* LayerColor::create()
{
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color)
{
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    LayerColor* layer = new LayerColor();
    // The layer is not autoreleased yet at this point, so the failure path has to release it
    // itself.
    if (!layer->initWithColor(color, width, height))
    {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init()
{
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init())
        return false;
    // These fields are written directly, so the vertices know nothing of them until updateColor
    // runs below. That call is virtual: a subclass must have its own colour fields ready before it
    // calls this method.
    m_realColor = Color3B(color.r, color.g, color.b);
    m_displayedColor = m_realColor;
    m_realOpacity = color.a;
    m_displayedOpacity = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, m_contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(m_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::setContentSize(const Size& size)
{
    // The quad starts at the node's origin: a 200 by 100 layer gets the corners (0, 0), (200, 0),
    // (0, 100) and (200, 100).
    m_quad[0].position = Vec2(0.0f, 0.0f);
    m_quad[1].position = Vec2(size.width, 0.0f);
    m_quad[2].position = Vec2(0.0f, size.height);
    m_quad[3].position = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    const Color4B color(m_displayedColor, m_displayedOpacity);
    for (TexturedVertex& vertex : m_quad)
        vertex.color = color;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer)
        return;
    DrawState state;
    state.programState = GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionColor));
    if (!state.programState)
        return;
    state.blend = m_blend;
    renderer->addQuad(m_globalZOrder, state, m_quad, transform);
}

} // namespace engine
