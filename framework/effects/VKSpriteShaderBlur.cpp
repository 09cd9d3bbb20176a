/*
 * Blurs a sprite with a shader whose radius and tap spacing can change from draw to draw. The
 * setters only store values; binding turns them and the texture's size into uniforms. The static
 * getShader and the virtual getters hand out the same name and source, so both routes describe one
 * program.
 */
#include "framework/effects/VKSpriteShaderBlur.h"

#include "framework/effects/VKSpriteShaderSources.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"

namespace
{
const char* const kName = "blur";
}

VKSpriteShaderBlur* VKSpriteShaderBlur::create(const char* file)
{
    return static_cast<VKSpriteShaderBlur*>(finishCreate(new VKSpriteShaderBlur(), file));
}

engine::GLProgram* VKSpriteShaderBlur::getShader()
{
    return addShader(kName, vkshader_sprite_blur_frag);
}

void VKSpriteShaderBlur::setBlurRadius(float radius)
{
    if (radius > 0.0f)
        m_blurRadius = radius;
}

void VKSpriteShaderBlur::setBlurSampleNum(float count)
{
    if (count > 1.0f)
        m_blurSampleNum = count;
}

const char* VKSpriteShaderBlur::getShaderFrag() const
{
    return vkshader_sprite_blur_frag;
}

const char* VKSpriteShaderBlur::getShaderName() const
{
    return kName;
}

void VKSpriteShaderBlur::onInitShaderEnded()
{
    m_blurRadius = 5.0f;
    m_blurSampleNum = 3.0f;
}

void VKSpriteShaderBlur::onDrawBindParameters(engine::GLProgramState* state)
{
    engine::Texture2D* texture = getTexture();
    // The sizes are divisors below; with no usable texture the uniforms keep their last values.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)
        return;
    state->setUniformVec2("resolution",
        engine::Vec2(1.0f / texture->getPixelsWide(), 1.0f / texture->getPixelsHigh()));
    state->setUniformFloat("blurRadius", m_blurRadius);
    state->setUniformFloat("sampleNum", m_blurSampleNum);
    // Tap spacing in texels: radius 5 over 3 samples gives 1.67. The setters keep both numbers
    // positive.
    state->setUniformFloat("sampleStep", m_blurRadius / m_blurSampleNum);
}
