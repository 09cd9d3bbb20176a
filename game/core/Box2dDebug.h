#pragma once

#include <box2d/b2_draw.h>

namespace engine
{
class DrawNode;
}

// Box2D's debug drawer painting into one of the engine's draw nodes, in the pixel space of the node that holds
// it: every point and radius is multiplied by the ratio. Shapes are drawn half transparent whatever alpha Box2D
// gives: (r, g, b, 0.5), or (r / 2, g / 2, b / 2, 0.5) for the solid forms. Points and transforms are not
// drawn, so two-sided edges show as segments only. The drawer sets no drawing flags and never clears the node:
// the caller sets the flags (SetFlags(e_shapeBit)) and clears the node before each DebugDraw. Main thread only.
class Box2dDebug : public b2Draw
{
public:
    // Keeps the draw node (retained) for its lifetime.
    Box2dDebug(engine::DrawNode* drawNode, float ratio);
    ~Box2dDebug() override;
    Box2dDebug(const Box2dDebug&) = delete;
    Box2dDebug& operator=(const Box2dDebug&) = delete;

    // Filled, no border.
    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // Filled in the halved colour, with a border of width 1 in transparent black.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // Filled discs of 18 segments; the axis is not drawn.
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    // A band of radius 1.
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override {}
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override {}

private:
    void drawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color, bool isSolid);
    void drawCircle(const b2Vec2& center, float radius, const b2Color& color, bool isSolid);

    engine::DrawNode* m_drawNode;
    float m_ratio;
};
