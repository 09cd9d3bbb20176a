#include "framework/effects/VKSpriteShader.h"

#include "platform/base/Ref.h"
#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramCache.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"

namespace
{

// The programs live in the engine's program cache, which empties itself when the GL context goes away;
// a cache of our own would keep programs whose GL names belong to a dead context.
std::string cacheKey(const std::string& name)
{
    return "VKSpriteShader:" + name;
}

} // namespace

engine::GLProgram* VKSpriteShader::addShader(const std::string& name, const char* fragmentSource)
{
    if (engine::GLProgram* cached = getShader(name))
        return cached;
    engine::GLProgram* program = engine::GLProgram::createWithSources(
        engine::GLProgram::getStandardVertexSource(), fragmentSource ? fragmentSource : "");
    if (!program)
        return nullptr;
    engine::GLProgramCache::getInstance()->addGLProgram(program, cacheKey(name));
    return program;
}

engine::GLProgram* VKSpriteShader::getShader(const std::string& name)
{
    return engine::GLProgramCache::getInstance()->getGLProgram(cacheKey(name));
}

VKSpriteShader* VKSpriteShader::finishCreate(VKSpriteShader* node, const char* file)
{
    const bool isInitialised = file && node->initWithFile(file, true);
    if (isInitialised)
        node->onInit();
    return engine::autoreleaseIfInitialised(node, isInitialised);
}

VKSpriteShader::~VKSpriteShader()
{
    if (m_maskTexture)
        m_maskTexture->release();
}

void VKSpriteShader::setMaskTexture(engine::Texture2D* texture)
{
    if (texture)
        texture->retain();
    if (m_maskTexture)
        m_maskTexture->release();
    m_maskTexture = texture;
}

bool VKSpriteShader::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated)
{
    if (!VKSprite::initWithTexture(texture, rect, rotated))
        return false;
    engine::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    m_maskLocation = program ? program->getUniformLocation("u_mask") : -1;
    if (engine::GLProgramState* state = engine::GLProgramState::create(program))
    {
        setGLProgramState(state);
        m_ownStateId = state->getId();
    }
    onInitShaderEnded();
    // The kind's state replaced whatever program the node had; a grey node must stay grey.
    if (isGrayEnabled())
        applyGrayProgram(this, true);
    return true;
}

void VKSpriteShader::draw(engine::Renderer* renderer, const engine::AffineTransform& transform, bool transformChanged)
{
    if (renderer)
    {
        const engine::WeakPtr<VKSpriteShader> self(this);
        const uint32_t flags = transformChanged ? 1u : 0u;
        renderer->addCustomCommand(getGlobalZOrder(), [self, transform, flags]() {
            if (VKSpriteShader* node = self.get())
                node->onDraw(transform, flags);
        });
    }
    VKSprite::draw(renderer, transform, transformChanged);
}

void VKSpriteShader::onDraw(const engine::AffineTransform& transform, uint32_t flags)
{
    engine::GLProgramState* state = getGLProgramState();
    if (!state || state->getId() != m_ownStateId)
        return;
    // An unset sampler would read whatever the last draw left on its unit.
    if (m_maskLocation != -1)
        state->setUniformTexture(m_maskLocation, m_maskTexture ? m_maskTexture : getTexture());
    onDrawBindParameters(state);
}
