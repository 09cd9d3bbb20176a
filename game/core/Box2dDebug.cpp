/*
 * Turns Box2D's debug drawing callbacks into shapes on one DrawNode, multiplying positions and
 * radii by m_ratio to get from world units to node units. The outline and solid callbacks share
 * one helper for polygons and one for circles, told apart by a flag; segments are drawn directly.
 * The node is retained from constructor to destructor, and with a null node every drawing call
 * returns without effect.
 */
#include "game/core/Box2dDebug.h"

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/nodes/DrawNode.h"

#include <box2d/b2_settings.h>

#include <algorithm>

namespace
{

const unsigned int kCircleSegments = 18;

engine::Color4F fillColor(const b2Color& color, bool isSolid)
{
    // Solid shapes get half the brightness, while alpha is 0.5 for both kinds: (0.8, 0.6, 0.4)
    // becomes (0.4, 0.3, 0.2) when solid and is kept otherwise.
    const float scale = isSolid ? 0.5f : 1.0f;
    return engine::Color4F(color.r * scale, color.g * scale, color.b * scale, 0.5f);
}

} // namespace

Box2dDebug::Box2dDebug(engine::DrawNode* drawNode, float ratio) : m_drawNode(drawNode), m_ratio(ratio)
{
    if (m_drawNode != nullptr)
        m_drawNode->retain();
}

Box2dDebug::~Box2dDebug()
{
    if (m_drawNode != nullptr)
        m_drawNode->release();
}

void Box2dDebug::drawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color, bool isSolid)
{
    if (m_drawNode == nullptr || vertices == nullptr)
        return;
    // Box2D never passes more than a polygon's limit.
    engine::Vec2 points[b2_maxPolygonVertices];
    // Bounds the writes to the fixed array; vertices beyond the limit would be dropped.
    const int count = std::min<int>(vertexCount, b2_maxPolygonVertices);
    for (int i = 0; i < count; ++i)
        points[i] = engine::Vec2(vertices[i].x * m_ratio, vertices[i].y * m_ratio);
    // Both kinds pass a fill colour. The border is 1 wide for solid polygons and 0 for the others,
    // and its colour has zero alpha.
    m_drawNode->drawPolygon(points, count, fillColor(color, isSolid), isSolid ? 1.0f : 0.0f,
                            engine::Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void Box2dDebug::drawCircle(const b2Vec2& center, float radius, const b2Color& color, bool isSolid)
{
    if (m_drawNode == nullptr)
        return;
    // Outline and solid circles use the same filled call, so only the colour tells them apart.
    m_drawNode->drawSolidCircle(engine::Vec2(center.x * m_ratio, center.y * m_ratio), radius * m_ratio, 0.0f,
                                kCircleSegments, fillColor(color, isSolid));
}

void Box2dDebug::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    drawPolygon(vertices, vertexCount, color, false);
}

void Box2dDebug::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    drawPolygon(vertices, vertexCount, color, true);
}

void Box2dDebug::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    drawCircle(center, radius, color, false);
}

void Box2dDebug::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
    drawCircle(center, radius, color, true);
}

void Box2dDebug::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    if (m_drawNode == nullptr)
        return;
    // The end points are scaled by the ratio, but the 1.0f is not, so it stays the same at every
    // scale.
    m_drawNode->drawSegment(engine::Vec2(p1.x * m_ratio, p1.y * m_ratio), engine::Vec2(p2.x * m_ratio, p2.y * m_ratio),
                            1.0f, fillColor(color, false));
}
