#pragma once

namespace engine
{

// Vertex-array objects where the GL offers them: ES 2.0 has them only through the OES_vertex_array_object
// extension, whose entry points are looked up at run time. Callers keep the plain attribute set-up when
// isSupported() is false. GL thread only, with a current context; every name is of the current context.
class GLVertexArray
{
public:
    // Answered once per context.
    static bool isSupported();
    // 0 when unsupported.
    static unsigned int create();
    // 0 unbinds; ignored when unsupported.
    static void bind(unsigned int name);
    // Ignored for 0 or when unsupported.
    static void destroy(unsigned int name);
};

} // namespace engine
