/*
 * Wraps the vertex-array extension behind four calls that do nothing, or answer 0 or false, where
 * it is missing. Each call goes through entryPoints(), which caches the function pointers for the
 * current context generation and looks them up again when that changes.
 */
#include "platform/render/GLVertexArray.h"

#include "platform/render/GL.h"

#include <EGL/egl.h>

#include <cstring>

namespace engine
{

namespace
{

using GenVertexArrays = void (*)(GLsizei, GLuint*);
using BindVertexArray = void (*)(GLuint);
using DeleteVertexArrays = void (*)(GLsizei, const GLuint*);

struct EntryPoints
{
    unsigned int generation = 0;
    bool isLookedUp = false;
    GenVertexArrays gen = nullptr;
    BindVertexArray bind = nullptr;
    DeleteVertexArrays remove = nullptr;
};

const EntryPoints& entryPoints()
{
    static EntryPoints points;
    // Without a context there is nothing to ask, so the answer is an empty set and the cached
    // pointers stay untouched.
    if (!isGLContextCurrent())
    {
        static const EntryPoints kNone;
        return kNone;
    }
    // A new context may offer other extensions.
    if (points.isLookedUp && points.generation == currentGLContextGeneration())
        return points;
    points = EntryPoints();
    // Marked before the search, so a context without the extension is remembered too and its
    // extension string is not searched on each call.
    points.isLookedUp = true;
    points.generation = currentGLContextGeneration();
    const GLubyte* text = nullptr;
    GL_CHECK(text = glGetString(GL_EXTENSIONS));
    const char* extensions = reinterpret_cast<const char*>(text);
    // The string is checked first because eglGetProcAddress may return a non-null pointer for a
    // function the context doesn't support.
    if (!extensions || !std::strstr(extensions, "GL_OES_vertex_array_object"))
        return points;
    auto* gen = reinterpret_cast<GenVertexArrays>(eglGetProcAddress("glGenVertexArraysOES"));
    auto* bind = reinterpret_cast<BindVertexArray>(eglGetProcAddress("glBindVertexArrayOES"));
    auto* remove = reinterpret_cast<DeleteVertexArrays>(eglGetProcAddress("glDeleteVertexArraysOES"));
    // All three or none: this lets isSupported() and create() test gen alone.
    if (gen && bind && remove)
    {
        points.gen = gen;
        points.bind = bind;
        points.remove = remove;
    }
    return points;
}

} // namespace

bool GLVertexArray::isSupported()
{
    return entryPoints().gen != nullptr;
}

unsigned int GLVertexArray::create()
{
    const EntryPoints& points = entryPoints();
    if (!points.gen)
        return 0;
    GLuint name = 0;
    GL_CHECK(points.gen(1, &name));
    return name;
}

void GLVertexArray::bind(unsigned int name)
{
    const EntryPoints& points = entryPoints();
    if (points.bind)
        GL_CHECK(points.bind(name));
}

void GLVertexArray::destroy(unsigned int name)
{
    const EntryPoints& points = entryPoints();
    if (points.remove && name != 0)
        GL_CHECK(points.remove(1, &name));
}

} // namespace engine
