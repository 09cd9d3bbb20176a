/*
 * Colours the four corners of the inherited quad separately and leaves the blending between them
 * to the renderer's interpolation. The setters store a value and then call updateColor, which
 * recomputes the corners from the start and end values, the vector and the displayed colour.
 * Position, size and drawing stay with LayerColor.
 */
#include "platform/nodes/LayerGradient.h"

#include "platform/scene/Director.h"

#include <cmath>

namespace engine
{

LayerGradient* LayerGradient::create()
{
    return create(Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 0));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    LayerGradient* layer = new LayerGradient();
    if (!layer->initWithColor(start, end, vector))
    {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 0), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    // The gradient's fields are set before the base call because LayerColor::initWithColor calls
    // updateColor, which reads them. The opaque white passed there makes the displayed colour a
    // factor of 1, so the gradient's own colours come through unchanged.
    m_startColor = Color3B(start.r, start.g, start.b);
    m_endColor = Color3B(end.r, end.g, end.b);
    m_startOpacity = start.a;
    m_endOpacity = end.a;
    if (vector.lengthSquared() > 0.0f)
        m_vector = vector;
    return LayerColor::initWithColor(Color4B(255, 255, 255, 255));
}

void LayerGradient::setStartColor(const Color3B& color)
{
    m_startColor = color;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color)
{
    m_endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity)
{
    m_startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    m_endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector)
{
    if (vector.lengthSquared() <= 0.0f)
        return;
    m_vector = vector;
    updateColor();
}

void LayerGradient::updateColor()
{
    // Each corner's place along the vector: 0 at the corner furthest against it, 1 at the one furthest along.
    const Vec2 u = m_vector.getNormalized();
    // The largest dot product a corner can have with u, so dividing by it brings each corner into
    // -1 to 1. For (0, -1) reach is 1: the top corners get t = 0 and the bottom ones t = 1. For
    // (1, 1) the bottom left gets 0, the top right 1 and the other two 0.5.
    const float reach = std::fabs(u.x) + std::fabs(u.y);
    const Vec2 corners[4] = {Vec2(-1.0f, -1.0f), Vec2(1.0f, -1.0f), Vec2(-1.0f, 1.0f), Vec2(1.0f, 1.0f)};
    for (int i = 0; i < 4; ++i)
    {
        const float t = reach > 0.0f ? 0.5f * (1.0f + corners[i].dot(u) / reach) : 0.0f;
        auto mix = [t](float a, float b) { return a + (b - a) * t; };
        // Mixing 0 and 255 at t = 0.5 gives 127.5; with a displayed value of 128 that becomes 64.
        const float r = mix(m_startColor.r, m_endColor.r) * m_displayedColor.r / 255.0f;
        const float g = mix(m_startColor.g, m_endColor.g) * m_displayedColor.g / 255.0f;
        const float b = mix(m_startColor.b, m_endColor.b) * m_displayedColor.b / 255.0f;
        const float a = mix(m_startOpacity, m_endOpacity) * m_displayedOpacity / 255.0f;
        m_quad[i].color = Color4B(static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
                                  static_cast<uint8_t>(std::lround(b)), static_cast<uint8_t>(std::lround(a)));
    }
}

} // namespace engine
