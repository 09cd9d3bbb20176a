/*
 * Collects line vertices in memory and draws them later, when the renderer runs the command that
 * draw() queues. Adding lines or clearing touches only the vertex array and raises m_isDirty.
 * onDraw uploads the array when that flag is set, so frames without changes reuse what the GL
 * buffer holds. setupGL raises the flag too, because a newly made buffer has no contents.
 */
#include "platform/nodes/DrawNode3D.h"

#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLVertexArray.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine
{

static_assert(sizeof(DrawNode3D::Vertex) == 16, "the GL buffer's stride");

namespace
{

// Clamps before scaling so that a component outside 0 to 1 cannot wrap in the byte: 1.5 gives 255,
// and 0.5 gives 127.5, rounded to 128.
uint8_t toByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

DrawNode3D* DrawNode3D::create()
{
    auto* node = new DrawNode3D();
    return autoreleaseIfInitialised(node, node->init());
}

bool DrawNode3D::init()
{
    if (!Node::init())
        return false;
    // From a capacity of 0 this takes the additive branch and gives exactly kInitialCapacity
    // vertices.
    ensureCapacity(kInitialCapacity);
    setupGL();
    // Registered here only: setupGL runs again on every return to the foreground.
    m_foregroundListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "event_come_to_foreground", [this](EventCustom*) { setupGL(); });
    return true;
}

// The listener's callback holds a plain this, so it must be removed before the node goes;
// otherwise the next foreground event would call setupGL on a destroyed node.
DrawNode3D::~DrawNode3D()
{
    if (m_foregroundListener)
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_foregroundListener);
}

void DrawNode3D::ensureCapacity(size_t count)
{
    if (m_count + count <= m_capacity)
        return;
    // Doubling is enough in the first case because both m_count and count are within the old
    // capacity. With a capacity of 512 and 512 used, 2 more give 1024; with 500 used, 600 more
    // give 1112.
    m_capacity = count < m_capacity ? m_capacity * 2 : m_capacity + count;
    m_vertices.resize(m_capacity);
}

void DrawNode3D::drawLine(const Vec3& from, const Vec3& to, const Color4F& color)
{
    ensureCapacity(2);
    const Color4B bytes(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    m_vertices[m_count++] = {from, bytes};
    m_vertices[m_count++] = {to, bytes};
    m_isDirty = true;
}

void DrawNode3D::drawCube(const Vec3 corners[8], const Color4F& color)
{
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    // Makes room for all the edges at once, so the array is resized at most once and not in the
    // middle of the box.
    ensureCapacity(24);
    for (const auto& edge : kEdges)
        drawLine(corners[edge[0]], corners[edge[1]], color);
}

void DrawNode3D::clear()
{
    m_count = 0;
    m_isDirty = true;
}

void DrawNode3D::setupGL()
{
    // Names of this context are deleted before they are made again; those of a lost context are forgotten.
    m_buffer.renew();
    m_vertexArray.renew();
    m_isDirty = true;
    // Without a vertex-array object there is nowhere to keep the attribute setup, so onDraw
    // repeats it on every draw.
    if (m_vertexArray.get() == 0)
        return;
    GLVertexArray::bind(m_vertexArray.get());
    // glVertexAttribPointer records the buffer bound at the time of the call, so the bind has to
    // come before bindAttributes.
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, m_buffer.get()));
    bindAttributes();
    GLVertexArray::bind(0);
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

void DrawNode3D::bindAttributes() const
{
    const GLsizei stride = sizeof(Vertex);
    GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribPosition));
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(Vertex, position))));
    GL_CHECK(glEnableVertexAttribArray(GLProgram::kAttribColor));
    // GL_TRUE maps the bytes 0 to 255 onto 0.0 to 1.0 for the shader.
    GL_CHECK(glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(Vertex, color))));
}

void DrawNode3D::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || m_count == 0)
        return;
    const Mat4 model = Mat4::fromAffine(transform);
    // The command runs after draw() returns, when the node may already be gone; the weak pointer
    // then skips the drawing. The transform is copied now, but the vertices are read when the
    // command runs.
    const WeakPtr<DrawNode3D> self(this);
    renderer->addCustomCommand(m_globalZOrder, [self, renderer, model]() {
        if (DrawNode3D* node = self.get())
            node->onDraw(renderer, model);
    });
}

void DrawNode3D::onDraw(Renderer* renderer, const Mat4& model)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kPositionColor);
    if (!program)
        return;
    // A context made since without a foreground event (the first one, or one lost and made again).
    if (!m_buffer.isCurrent())
        setupGL();
    if (m_buffer.get() == 0)
        return;
    // The program has no model-view: the projection carries both.
    const Mat4 projection(renderer->getCurrentTarget().projection);
    program->use();
    program->setProjection((projection * model).m);
    GL_CHECK(glEnable(GL_BLEND));
    GL_CHECK(glBlendFunc(m_blendFunc.src, m_blendFunc.dst));
    GL_CHECK(glEnable(GL_DEPTH_TEST));
    GL_CHECK(glDepthFunc(GL_LESS));

    if (m_vertexArray.get() != 0)
        GLVertexArray::bind(m_vertexArray.get());
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, m_buffer.get()));
    if (m_isDirty)
    {
        // Uploads the whole capacity and respecifies the storage, so the buffer follows the
        // array's growth; 512 vertices take 8192 bytes. The draw call below limits itself to
        // m_count.
        GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity * sizeof(Vertex)),
                              m_vertices.data(), GL_STREAM_DRAW));
        m_isDirty = false;
    }
    if (m_vertexArray.get() == 0)
        bindAttributes();
    GL_CHECK(glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_count)));
    if (m_vertexArray.get() != 0)
        GLVertexArray::bind(0);
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    // Switched off again so that later drawing does not inherit the depth test.
    GL_CHECK(glDisable(GL_DEPTH_TEST));
    renderer->addDrawCounts(1, static_cast<unsigned int>(m_count));
}

} // namespace engine
