#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

#include <vector>

namespace engine
{

// A node that draws flat-coloured shapes in its own space, kept until clear(): polygons with a border,
// solid circles, thick segments and dots. Drawn in one batch with the position-colour program and
// premultiplied blending (colours are premultiplied when added). Used by debug drawing. Main thread only.
class DrawNode : public Node
{
public:
    // Autoreleased.
    static DrawNode* create();

    // A convex polygon (at least 3 points; fewer are ignored) filled with fill; a border of borderWidth
    // points centred on its edges when borderWidth > 0 and the border colour is not transparent.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    // angle in radians turns the circle's first segment (visible with few segments); segments < 3 use 3;
    // scaleX and scaleY stretch it into an ellipse.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    // A band of width 2 * radius from from to to with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A filled disc.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void clear();

    // The triangles so far, three vertices each, in node space.
    const std::vector<TexturedVertex>& getTriangles() const { return m_triangles; }
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addFan(const Vec2& center, float radiusX, float radiusY, float angle, unsigned int segments,
                const Color4B& color);

    std::vector<TexturedVertex> m_triangles;
    std::vector<uint16_t> m_indices;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
