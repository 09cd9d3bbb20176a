/*
 * Turns each shape into plain triangles, three vertices apiece with premultiplied colours,
 * appended to one list in call order. Polygon borders are built from segments, and segments from a
 * quad plus two round fans. The list stays until clear(), so shapes accumulate and draw() submits
 * the whole list on each call, in batches small enough for 16-bit indices.
 */
#include "platform/nodes/DrawNode.h"

#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr float kPi = 3.14159265358979f;
// Round ends and dots get this many segments per full turn.
constexpr unsigned int kRoundSegments = 16;
// Indices are 16-bit: one submission holds at most this many vertices (whole triangles).
constexpr size_t kMaxVerticesPerSubmission = 65535 / 3 * 3;

// Multiplies colour by alpha first, then clamps to 0..1 and rounds to a byte: (1, 0.5, 0) at alpha
// 0.5 becomes (128, 64, 0, 128).
Color4B premultiplied(const Color4F& c)
{
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
    return Color4B(byte(c.r * c.a), byte(c.g * c.a), byte(c.b * c.a), byte(c.a));
}

} // namespace

DrawNode* DrawNode::create()
{
    auto* node = new DrawNode();
    return autoreleaseIfInitialised(node, node->init());
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color)
{
    m_triangles.push_back({a, color, Vec2()});
    m_triangles.push_back({b, color, Vec2()});
    m_triangles.push_back({c, color, Vec2()});
}

void DrawNode::addFan(const Vec2& center, float radiusX, float radiusY, float angle, unsigned int segments,
                      const Color4B& color)
{
    // Fewer than three segments would enclose no area.
    segments = std::max(3u, segments);
    const float step = 2.0f * kPi / static_cast<float>(segments);
    Vec2 previous = center + Vec2(std::cos(angle) * radiusX, std::sin(angle) * radiusY);
    // Runs up to and including `segments`, so the last rim point comes back to the starting angle
    // and closes the shape.
    for (unsigned int i = 1; i <= segments; ++i)
    {
        const float a = angle + step * static_cast<float>(i);
        const Vec2 next = center + Vec2(std::cos(a) * radiusX, std::sin(a) * radiusY);
        addTriangle(center, previous, next, color);
        previous = next;
    }
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border)
{
    if (!vertices || count < 3)
        return;
    const Color4B fillColor = premultiplied(fill);
    if (fillColor.a > 0)
    {
        // A fan around vertex 0, which suits convex outlines: five vertices give (0,1,2), (0,2,3)
        // and (0,3,4).
        for (int i = 1; i + 1 < count; ++i)
            addTriangle(vertices[0], vertices[i], vertices[i + 1], fillColor);
    }
    const Color4B borderColor = premultiplied(border);
    if (borderWidth <= 0.0f || borderColor.a == 0)
        return;
    // The modulo closes the outline: with four vertices, the last edge joins 3 to 0. Half the
    // width goes in as the radius because a segment extends that far to both sides. The original
    // `border` is passed, since drawSegment premultiplies it itself.
    for (int i = 0; i < count; ++i)
    {
        const Vec2& a = vertices[i];
        const Vec2& b = vertices[(i + 1) % count];
        drawSegment(a, b, borderWidth * 0.5f, border);
    }
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color)
{
    addFan(center, radius * scaleX, radius * scaleY, angle, segments, premultiplied(color));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    const Color4B c = premultiplied(color);
    const Vec2 along = (to - from).getNormalized();
    // Perpendicular to the segment, `radius` long. From (0,0) to (10,0) with radius 2 it is (0,2),
    // so the quad spans y from -2 to 2.
    const Vec2 side = Vec2(-along.y, along.x) * radius;
    addTriangle(from - side, to - side, to + side, c);
    addTriangle(from - side, to + side, from + side, c);
    addFan(from, radius, radius, 0.0f, kRoundSegments, c);
    addFan(to, radius, radius, 0.0f, kRoundSegments, c);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    addFan(position, radius, radius, 0.0f, kRoundSegments, premultiplied(color));
}

void DrawNode::clear()
{
    m_triangles.clear();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || m_triangles.empty())
        return;
    DrawState state;
    state.programState = GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionColor));
    state.blend = m_blendFunc;
    // Indices simply count up from 0, so the array only grows, up to one full batch, and a shorter
    // list uses its beginning.
    if (m_indices.size() < std::min(m_triangles.size(), kMaxVerticesPerSubmission))
    {
        m_indices.resize(std::min(m_triangles.size(), kMaxVerticesPerSubmission));
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_indices[i] = static_cast<uint16_t>(i);
    }
    // Each batch passes its own first vertex, so the same indices serve again from 0. The limit is
    // a multiple of three, so no triangle is split: 70002 vertices go out as 65535 and 4467.
    for (size_t first = 0; first < m_triangles.size(); first += kMaxVerticesPerSubmission)
    {
        const size_t count = std::min(kMaxVerticesPerSubmission, m_triangles.size() - first);
        renderer->addTriangles(m_globalZOrder, state, &m_triangles[first], count, m_indices.data(), count, transform);
    }
}

} // namespace engine
