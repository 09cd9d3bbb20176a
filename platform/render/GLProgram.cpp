/*
 * Compiles a vertex and a fragment source, links them and keeps the resulting program with the
 * locations of its standard uniforms. If that fails, the caller gets the cached sprite program
 * instead, so this code and the program cache depend on each other: the cache creates its programs
 * here. The context generation is recorded at link time and decides in the destructor whether the
 * GL program may be deleted. Call use() before the matrix setters, since GL writes uniforms to the
 * program in use.
 */
#include "platform/render/GLProgram.h"

#include "platform/log/Log.h"
#include "platform/render/GL.h"
#include "platform/render/GLProgramCache.h"

#include <atomic>
#include <vector>

namespace engine
{

namespace
{

// Unlike a GL name, which the driver may hand out again after deletion, an id is not reused until
// the counter wraps. A program that fails to link uses one up too.
std::atomic<uint32_t> g_nextProgramId{1};

// Put before every source of its stage, so a source uses these uniforms without declaring them. A
// #version line in a source would come too late, as GLSL wants it first.
const char* const kVertexPrefix = "precision highp float;\n"
                                  "uniform mat4 u_projection;\n"
                                  "uniform mat4 u_modelView;\n";
const char* const kFragmentPrefix = "precision mediump float;\n"
                                    "uniform sampler2D u_texture;\n";

// Leaves u_modelView unread, so the linker does not count it as active: its location is -1,
// usesModelView() is false and setModelView() does nothing.
const char* const kVertexNoModelView = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// The compiler's or linker's message for a shader or a program.
std::string infoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        GL_CHECK(glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length));
    else
        GL_CHECK(glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length));
    // The length GL reports includes the closing zero. With 0 or 1 there is no message, and the
    // one zero byte kept here yields an empty string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (isProgram)
        GL_CHECK(glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data()));
    else
        GL_CHECK(glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data()));
    return std::string(log.data());
}

GLuint compile(GLenum stage, const std::string& source)
{
    GLuint shader = 0;
    GL_CHECK(shader = glCreateShader(stage));
    // GL joins the two strings in this order; the null length array below means both end at their
    // zero byte.
    const char* parts[2] = {stage == GL_VERTEX_SHADER ? kVertexPrefix : kFragmentPrefix, source.c_str()};
    GL_CHECK(glShaderSource(shader, 2, parts, nullptr));
    GL_CHECK(glCompileShader(shader));
    GLint isCompiled = GL_FALSE;
    GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &isCompiled));
    if (isCompiled != GL_TRUE)
    {
        ENGINE_LOG("GLProgram: %s shader does not compile: %s", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   infoLog(shader, false).c_str());
        GL_CHECK(glDeleteShader(shader));
        return 0;
    }
    return shader;
}

} // namespace

const char* GLProgram::getStandardVertexSource()
{
    return kVertexNoModelView;
}

GLProgram::GLProgram() : m_id(g_nextProgramId.fetch_add(1)) {}

GLProgram::~GLProgram()
{
    // In a later context the same number may name another program, so a stale one is just
    // forgotten.
    if (m_program != 0 && isGLContextOfGeneration(m_contextGeneration))
        GL_CHECK(glDeleteProgram(m_program));
}

GLProgram* GLProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource)
{
    if (!isGLContextCurrent())
        return nullptr;
    GLProgram* program = new GLProgram();
    if (program->link(vertexSource, fragmentSource))
    {
        program->autorelease();
        return program;
    }
    program->release();
    // Null while the sprite program is not cached yet, as when that program is itself the one that
    // failed.
    GLProgram* fallback = GLProgramCache::getInstance()->getGLProgram(kPositionTextureColorNoMV);
    if (fallback)
    {
        // The caller gets an autoreleased reference like a new program's.
        fallback->retain();
        fallback->autorelease();
    }
    return fallback;
}

bool GLProgram::link(const std::string& vertexSource, const std::string& fragmentSource)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    // Compiled even if the vertex stage failed, so one run logs the errors of both. The stage that
    // did compile must then be deleted below.
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0)
    {
        if (vertex)
            GL_CHECK(glDeleteShader(vertex));
        if (fragment)
            GL_CHECK(glDeleteShader(fragment));
        return false;
    }
    GLuint program = 0;
    GL_CHECK(program = glCreateProgram());
    GL_CHECK(glAttachShader(program, vertex));
    GL_CHECK(glAttachShader(program, fragment));
    // Attribute bindings take effect at the next link, so they have to come before glLinkProgram.
    GL_CHECK(glBindAttribLocation(program, kAttribPosition, "a_position"));
    GL_CHECK(glBindAttribLocation(program, kAttribColor, "a_color"));
    GL_CHECK(glBindAttribLocation(program, kAttribTexCoord, "a_texCoord"));
    GL_CHECK(glLinkProgram(program));
    // Still attached, the shaders are only marked here and go when the program is deleted, so both
    // outcomes of the link are covered.
    GL_CHECK(glDeleteShader(vertex));
    GL_CHECK(glDeleteShader(fragment));
    GLint isLinked = GL_FALSE;
    GL_CHECK(glGetProgramiv(program, GL_LINK_STATUS, &isLinked));
    if (isLinked != GL_TRUE)
    {
        ENGINE_LOG("GLProgram: link failed: %s", infoLog(program, true).c_str());
        GL_CHECK(glDeleteProgram(program));
        return false;
    }
    // Set only after a good link; a failed object keeps 0, and its destructor leaves GL alone.
    m_program = program;
    m_contextGeneration = currentGLContextGeneration();
    GL_CHECK(m_projectionLocation = glGetUniformLocation(program, "u_projection"));
    GL_CHECK(m_modelViewLocation = glGetUniformLocation(program, "u_modelView"));
    GL_CHECK(m_textureLocation = glGetUniformLocation(program, "u_texture"));
    // glUniform1i writes to the program in use, so it is bound first. It stays bound on return,
    // replacing whatever the caller had in use.
    GL_CHECK(glUseProgram(program));
    if (m_textureLocation >= 0)
        GL_CHECK(glUniform1i(m_textureLocation, 0));
    return true;
}

int GLProgram::getUniformLocation(const std::string& name) const
{
    if (m_program == 0)
        return -1;
    GLint location = -1;
    // Asks GL on each call; nothing is remembered here.
    GL_CHECK(location = glGetUniformLocation(m_program, name.c_str()));
    return location;
}

int GLProgram::getAttribLocation(const std::string& name) const
{
    if (m_program == 0)
        return -1;
    GLint location = -1;
    GL_CHECK(location = glGetAttribLocation(m_program, name.c_str()));
    return location;
}

void GLProgram::use() const
{
    GL_CHECK(glUseProgram(m_program));
}

void GLProgram::setProjection(const float matrix[16]) const
{
    // The location is -1 when the shader does not read the matrix, and the call is skipped.
    if (m_projectionLocation >= 0)
        GL_CHECK(glUniformMatrix4fv(m_projectionLocation, 1, GL_FALSE, matrix));
}

void GLProgram::setModelView(const float matrix[16]) const
{
    if (m_modelViewLocation >= 0)
        GL_CHECK(glUniformMatrix4fv(m_modelViewLocation, 1, GL_FALSE, matrix));
}

} // namespace engine
