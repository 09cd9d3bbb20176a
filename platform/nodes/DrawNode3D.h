#pragma once

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/render/GLName.h"
#include "platform/scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

class EventListenerCustom;
class Renderer;

// A node that draws 3D lines in its own space (debug boxes of 3D nodes), kept until clear(). Drawn as lines
// with the position-colour program and the depth test on, from its own GL buffer (and vertex-array object
// where the GL offers one), through a custom command that adds one draw call and its vertices to the
// renderer's counters. Its GL objects are made again on "event_come_to_foreground"; the vertices stay.
// Main thread only.
class DrawNode3D : public Node
{
public:
    static constexpr size_t kInitialCapacity = 512;

    // 16 bytes, as the GL buffer holds it.
    struct Vertex
    {
        Vec3 position;
        Color4B color;
    };

    // Autoreleased.
    static DrawNode3D* create();
    bool init() override;

    // Two vertices; the colour is stored as bytes, not premultiplied.
    void drawLine(const Vec3& from, const Vec3& to, const Color4F& color);
    // The twelve edges of a box given by its corners in the order of AABB::getCorners: 0-1, 1-2, 2-3, 3-0,
    // 4-5, 5-6, 6-7, 7-4, 0-7, 1-6, 2-5, 3-4 (24 vertices).
    void drawCube(const Vec3 corners[8], const Color4F& color);
    // Drops the vertices; the capacity stays.
    void clear();
    // Room for count more vertices: when they do not fit, the capacity doubles if count is below it and
    // grows by count otherwise.
    void ensureCapacity(size_t count);

    size_t getCapacity() const { return m_capacity; }
    // The first getVertexCount() entries are the lines drawn so far, two per line.
    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    size_t getVertexCount() const { return m_count; }
    // Premultiplied alpha at start.
    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    DrawNode3D() = default;
    ~DrawNode3D() override;

private:
    void setupGL();
    void bindAttributes() const;
    void onDraw(Renderer* renderer, const Mat4& model);

    // Sized to the capacity; the GL buffer takes all of it.
    std::vector<Vertex> m_vertices;
    size_t m_capacity = 0;
    size_t m_count = 0;
    GLName m_buffer{GLName::Kind::Buffer};
    GLName m_vertexArray{GLName::Kind::VertexArray};
    bool m_isDirty = true;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    EventListenerCustom* m_foregroundListener = nullptr;
};

} // namespace engine
