/*
 * Pairs a GL name with its context's generation, and tests that generation before the name is
 * deleted or reported as current.
 */
#include "platform/render/GLName.h"

#include "platform/render/GL.h"
#include "platform/render/GLVertexArray.h"

namespace engine
{

GLName::~GLName()
{
    deleteIfCurrent();
}

void GLName::renew()
{
    deleteIfCurrent();
    // A name from an older context is not deleted above and is still set, so it is dropped here,
    // even when no new one can be made.
    m_name = 0;
    if (!isGLContextCurrent())
        return;
    m_generation = currentGLContextGeneration();
    if (m_kind == Kind::Buffer)
    {
        GLuint name = 0;
        GL_CHECK(glGenBuffers(1, &name));
        m_name = name;
    }
    else
    {
        m_name = GLVertexArray::create();
    }
}

bool GLName::isCurrent() const
{
    return m_name != 0 && isGLContextOfGeneration(m_generation);
}

void GLName::deleteIfCurrent()
{
    if (!isCurrent())
        return;
    if (m_kind == Kind::Buffer)
    {
        const GLuint name = m_name;
        GL_CHECK(glDeleteBuffers(1, &name));
    }
    else
    {
        GLVertexArray::destroy(m_name);
    }
    m_name = 0;
}

} // namespace engine
