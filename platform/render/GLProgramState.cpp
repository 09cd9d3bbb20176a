/*
 * Keeps uniform values for one GL program in memory and sends them to GL at draw time. The setters
 * take a name or a location; the name forms ask the program for the location, then slot() finds or
 * adds the entry that holds the value. apply() makes the program current and walks the entries in
 * the order they were first set. States are made singly or taken from a map keyed by program id,
 * which holds a reference to each until removeSharedStates(). A state retains its program and
 * textures and releases them in its destructor.
 */
#include "platform/render/GLProgramState.h"

#include "platform/render/GL.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Texture2D.h"

#include <atomic>
#include <cstring>
#include <unordered_map>

namespace engine
{

namespace
{

// Ids start at 1; m_id is 0 until init() has run.
std::atomic<uint32_t> g_nextStateId{1};

std::unordered_map<uint32_t, GLProgramState*>& sharedStates()
{
    static std::unordered_map<uint32_t, GLProgramState*> states;
    return states;
}

} // namespace

// autorelease() gives up the reference from new, so a caller that wants to keep the state must
// retain it. The state stays out of the shared map, so uniforms set on it don't reach nodes drawn
// with the shared one.
GLProgramState* GLProgramState::create(GLProgram* program)
{
    if (!program)
        return nullptr;
    GLProgramState* state = new GLProgramState();
    state->init(program);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program)
{
    if (!program)
        return nullptr;
    auto& states = sharedStates();
    const auto it = states.find(program->getId());
    if (it != states.end())
        return it->second;
    // No autorelease here: the map keeps the reference from new. A caller that holds the state
    // beyond removeSharedStates() needs a reference of its own.
    GLProgramState* state = new GLProgramState();
    state->init(program);
    states[program->getId()] = state;
    return state;
}

void GLProgramState::removeSharedStates()
{
    auto& states = sharedStates();
    for (auto& entry : states)
        entry.second->release();
    // The references are gone, so the pointers must go too, or the next lookup of the same program
    // id would return a released state.
    states.clear();
}

// Uses program unchecked; both factories turn null away before they call it.
bool GLProgramState::init(GLProgram* program)
{
    m_id = g_nextStateId.fetch_add(1);
    m_program = program;
    m_program->retain();
    return true;
}

GLProgramState::~GLProgramState()
{
    for (Uniform& uniform : m_uniforms)
    {
        if (uniform.texture)
            uniform.texture->release();
    }
    if (m_program)
        m_program->release();
}

// Finds the entry of a location or appends one, and sets its kind; null for a negative location.
// The pointer leads into m_uniforms and holds only until another entry is added, since the vector
// may then move its storage, so the setters use it at once.
GLProgramState::Uniform* GLProgramState::slot(int location, Kind kind)
{
    if (location < 0)
        return nullptr;
    for (Uniform& uniform : m_uniforms)
    {
        if (uniform.location == location)
        {
            uniform.kind = kind;
            return &uniform;
        }
    }
    Uniform uniform;
    uniform.location = location;
    uniform.kind = kind;
    // The new entry is not in the vector yet and doesn't count itself: with two texture entries
    // present it gets unit 3. An entry whose texture was set to null still counts and keeps its
    // unit.
    if (kind == Kind::Texture)
    {
        int units = 0;
        for (const Uniform& other : m_uniforms)
            units += other.kind == Kind::Texture ? 1 : 0;
        // Unit 0 belongs to the node's own texture.
        uniform.unit = units + 1;
    }
    m_uniforms.push_back(uniform);
    return &m_uniforms.back();
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    setUniformFloat(m_program->getUniformLocation(name), value);
}

void GLProgramState::setUniformFloat(int location, float value)
{
    if (Uniform* uniform = slot(location, Kind::Float))
        uniform->values[0] = value;
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value)
{
    setUniformVec2(m_program->getUniformLocation(name), value);
}

void GLProgramState::setUniformVec2(int location, const Vec2& value)
{
    if (Uniform* uniform = slot(location, Kind::Vec2))
    {
        uniform->values[0] = value.x;
        uniform->values[1] = value.y;
    }
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z)
{
    setUniformVec3(m_program->getUniformLocation(name), x, y, z);
}

void GLProgramState::setUniformVec3(int location, float x, float y, float z)
{
    if (Uniform* uniform = slot(location, Kind::Vec3))
    {
        uniform->values[0] = x;
        uniform->values[1] = y;
        uniform->values[2] = z;
    }
}

void GLProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w)
{
    setUniformVec4(m_program->getUniformLocation(name), x, y, z, w);
}

void GLProgramState::setUniformVec4(int location, float x, float y, float z, float w)
{
    if (Uniform* uniform = slot(location, Kind::Vec4))
    {
        uniform->values[0] = x;
        uniform->values[1] = y;
        uniform->values[2] = z;
        uniform->values[3] = w;
    }
}

void GLProgramState::setUniformMat4(const std::string& name, const float matrix[16])
{
    setUniformMat4(m_program->getUniformLocation(name), matrix);
}

void GLProgramState::setUniformMat4(int location, const float matrix[16])
{
    if (Uniform* uniform = slot(location, Kind::Mat4))
        std::memcpy(uniform->values, matrix, sizeof(uniform->values));
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture)
{
    setUniformTexture(m_program->getUniformLocation(name), texture);
}

void GLProgramState::setUniformTexture(int location, Texture2D* texture)
{
    Uniform* uniform = slot(location, Kind::Texture);
    if (!uniform)
        return;
    // Retain before release: when the same texture is set again and this state holds its last
    // reference, the other order would destroy it.
    if (texture)
        texture->retain();
    if (uniform->texture)
        uniform->texture->release();
    uniform->texture = texture;
}

void GLProgramState::apply(const float projection[16], const float modelView[16]) const
{
    // glUniform calls write to the program in use, so this comes before every value.
    m_program->use();
    m_program->setProjection(projection);
    m_program->setModelView(modelView);
    bool hasBoundUnits = false;
    for (const Uniform& uniform : m_uniforms)
    {
        const float* v = uniform.values;
        switch (uniform.kind)
        {
        case Kind::Float:
            GL_CHECK(glUniform1f(uniform.location, v[0]));
            break;
        case Kind::Vec2:
            GL_CHECK(glUniform2f(uniform.location, v[0], v[1]));
            break;
        case Kind::Vec3:
            GL_CHECK(glUniform3f(uniform.location, v[0], v[1], v[2]));
            break;
        case Kind::Vec4:
            GL_CHECK(glUniform4f(uniform.location, v[0], v[1], v[2], v[3]));
            break;
        case Kind::Mat4:
            GL_CHECK(glUniformMatrix4fv(uniform.location, 1, GL_FALSE, v));
            break;
        case Kind::Texture:
            // With a null texture nothing is bound and the sampler uniform is left as it is.
            if (uniform.texture)
            {
                GL_CHECK(glActiveTexture(GL_TEXTURE0 + uniform.unit));
                GL_CHECK(glBindTexture(GL_TEXTURE_2D, uniform.texture->getName()));
                GL_CHECK(glUniform1i(uniform.location, uniform.unit));
                hasBoundUnits = true;
            }
            break;
        }
    }
    // Back to unit 0, so that later texture binds land there and not on the last unit used above.
    if (hasBoundUnits)
        GL_CHECK(glActiveTexture(GL_TEXTURE0));
}

} // namespace engine
