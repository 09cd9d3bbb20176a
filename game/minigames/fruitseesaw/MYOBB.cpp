/*
 * Builds boxes from scene nodes and tests two of them for overlap by looking for an axis that
 * separates them. A box gets its corners through setVertex; isCollidWithMYOBB then takes the edge
 * axes of both boxes, projects both on each and stops at the first gap. Axes come from
 * neighbouring vertices, so all four must be set in outline order before a test.
 */
#include "game/minigames/fruitseesaw/MYOBB.h"

#include "platform/scene/Node.h"

#include <cmath>

namespace
{

VECTOR2 subtract(const VECTOR2& a, const VECTOR2& b)
{
    return VECTOR2{a.x - b.x, a.y - b.y};
}

float dot(const VECTOR2& a, const VECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

float length(const VECTOR2& v)
{
    return std::sqrt(dot(v, v));
}

bool isUsable(const VECTOR2& axis)
{
    return axis.x != 0.0f || axis.y != 0.0f;
}

// True when one of the axes of `axesOf` keeps the two boxes apart.
bool separates(const MYOBB& axesOf, const MYOBB& a, const MYOBB& b)
{
    VECTOR2 axes[MYOBB::kVertexCount];
    axesOf.getAxies(axes);
    for (const VECTOR2& axis : axes)
    {
        // A zero axis would project both boxes to [0, 0], which counts as overlap, so it can't
        // prove a gap.
        if (!isUsable(axis))
            continue;
        const Projection pa = a.getProjection(axis);
        const Projection pb = b.getProjection(axis);
        if (!pa.overlap(&pb))
            return true;
    }
    return false;
}

} // namespace

bool Projection::overlap(const Projection* other) const
{
    if (!other)
        return false;
    // With [0, 2] against [2, 5] neither 0 > 5 nor 2 < 2 holds, so they overlap.
    return !(m_min > other->m_max || m_max < other->m_min);
}

MYOBB* MYOBB::create()
{
    auto* box = new MYOBB();
    box->autorelease();
    return box;
}

MYOBB* MYOBB::getMYOBB(engine::Node* node)
{
    if (!node)
        return nullptr;
    MYOBB* box = create();
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 corners[kVertexCount] = {
        engine::Vec2(0.0f, 0.0f), engine::Vec2(size.width, 0.0f), engine::Vec2(size.width, size.height),
        engine::Vec2(0.0f, size.height)};
    for (int i = 0; i < kVertexCount; ++i)
    {
        const engine::Vec2 world = node->convertToWorldSpace(corners[i]);
        box->setVertex(i, world.x, world.y);
    }
    return box;
}

void MYOBB::setVertex(int index, float x, float y)
{
    if (index < 0 || index >= kVertexCount)
        return;
    m_vertices[index] = VECTOR2{x, y};
}

void MYOBB::setVertex(int index, const VECTOR2& vertex)
{
    setVertex(index, vertex.x, vertex.y);
}

VECTOR2 MYOBB::getVertex(int index) const
{
    if (index < 0 || index >= kVertexCount)
        return VECTOR2{};
    return m_vertices[index];
}

int MYOBB::getAxies(VECTOR2* out) const
{
    if (!out)
        return 0;
    int usable = 0;
    for (int i = 0; i < kVertexCount; ++i)
    {
        const VECTOR2 edge = subtract(m_vertices[i], m_vertices[(i + 1) % kVertexCount]);
        const float edgeLength = length(edge);
        // Written as a negated comparison so that a NaN length is caught here too and doesn't
        // reach the division.
        if (!(edgeLength >= kMinEdgeLength))
        {
            out[i] = VECTOR2{};
            continue;
        }
        // The edge (0, 0) to (4, 0) is (-4, 0) with length 4, which gives the axis (0, -1).
        out[i] = VECTOR2{-edge.y / edgeLength, edge.x / edgeLength};
        ++usable;
    }
    return usable;
}

Projection MYOBB::getProjection(const VECTOR2& axis) const
{
    // Starts from a real vertex, not zero, so a box wholly on the negative side gets its true
    // maximum.
    float min = dot(m_vertices[0], axis);
    float max = min;
    for (int i = 1; i < kVertexCount; ++i)
    {
        const float value = dot(m_vertices[i], axis);
        if (value < min)
            min = value;
        if (value > max)
            max = value;
    }
    return Projection(min, max);
}

bool MYOBB::isCollidWithMYOBB(const MYOBB* other) const
{
    if (!other)
        return false;
    return !separates(*this, *this, *other) && !separates(*other, *this, *other);
}
