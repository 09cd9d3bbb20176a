/*
 * Holds the shared programs by name, with one reference per entry, and supplies the shader sources
 * of the built-in ones. Loading runs each pair of sources through GLProgram::createWithSources,
 * which in turn looks here for the sprite program when a pair fails. That makes the order of the
 * built-in table matter. Loading needs a current GL context.
 */
#include "platform/render/GLProgramCache.h"

#include "platform/log/Log.h"
#include "platform/render/GLProgram.h"

namespace engine
{

namespace
{

// The product applies the model-view matrix first, then the projection. Reading u_modelView is
// what makes usesModelView() true, so vertices for this program arrive untransformed.
const char* const kVertexModelView = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_Position = u_projection * u_modelView * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentTextureColor = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Takes no texture coordinate and, like the sprite default, expects positions that are already
// transformed.
const char* const kVertexColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main()
{
    gl_Position = u_projection * a_position;
    v_color = a_color;
}
)";

const char* const kFragmentColor = R"(
varying vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

// The test looks at the texel's alpha alone, before the vertex colour, so fading a node does not
// change the cut-out shape. With a threshold of 0.5, alpha 0.5 is discarded and 0.51 is kept. GL
// starts uniforms at 0, which discards just the fully transparent texels.
const char* const kFragmentAlphaTest = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform float u_alphaThreshold;
void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (texel.a <= u_alphaThreshold)
        discard;
    gl_FragColor = v_color * texel;
}
)";

// The weights add up to 1, so white stays white; pure red becomes a gray of 0.299.
const char* const kFragmentGray = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    float gray = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = v_color * vec4(gray, gray, gray, texel.a);
}
)";

// White in the picture takes the light colour, black the dark one, and the shades between mix the two.
const char* const kFragmentTwoColor = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform vec4 u_dark;
void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    float full = mix(1.0, texel.a, u_dark.a);
    gl_FragColor = vec4(texel.rgb * v_color.rgb + (full - texel.rgb) * u_dark.rgb, texel.a * v_color.a);
}
)";

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    static GLProgramCache instance;
    return &instance;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) const
{
    const auto it = m_programs.find(name);
    return it == m_programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name)
{
    if (!program)
        return;
    // Retained before the old entry is released: if the same program is added again under its name
    // and the cache holds the last reference, the other order would destroy it.
    program->retain();
    auto it = m_programs.find(name);
    if (it != m_programs.end())
    {
        it->second->release();
        it->second = program;
        return;
    }
    m_programs[name] = program;
}

bool GLProgramCache::loadDefaultGLPrograms()
{
    struct Entry
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    // The sprite program first: a failing one below falls back to it.
    const Entry entries[] = {
        {GLProgram::kPositionTextureColorNoMV, GLProgram::getStandardVertexSource(), kFragmentTextureColor},
        {GLProgram::kPositionTextureColor, kVertexModelView, kFragmentTextureColor},
        {GLProgram::kPositionColor, kVertexColor, kFragmentColor},
        {GLProgram::kPositionTextureColorAlphaTest, GLProgram::getStandardVertexSource(), kFragmentAlphaTest},
        {GLProgram::kPositionTextureGray, GLProgram::getStandardVertexSource(), kFragmentGray},
        {GLProgram::kPositionTextureTwoColor, GLProgram::getStandardVertexSource(), kFragmentTwoColor},
    };
    bool isComplete = true;
    for (const Entry& entry : entries)
    {
        // Null without a GL context, or when a program fails and no sprite program is cached. The
        // loop goes on, so the remaining programs are still tried.
        GLProgram* program = GLProgram::createWithSources(entry.vertex, entry.fragment);
        if (!program)
        {
            ENGINE_LOG("GLProgramCache: built-in program %s failed", entry.name);
            isComplete = false;
            continue;
        }
        addGLProgram(program, entry.name);
    }
    return isComplete;
}

void GLProgramCache::removeAll()
{
    // Call this while the context is still current: a program whose last reference goes here
    // deletes its GL object only then. Programs retained elsewhere live on.
    for (auto& entry : m_programs)
        entry.second->release();
    m_programs.clear();
}

} // namespace engine
