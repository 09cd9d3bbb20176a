/*
 * Blurs a sprite with a kernel written into the shader source, so the size of one texel is the
 * single uniform to bind per draw and the node holds no settings of its own.
 */
#include "framework/effects/VKSpriteShaderBlurQuick.h"

#include "framework/effects/VKSpriteShaderSources.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"

namespace
{
const char* const kName = "blurQuick";
}

VKSpriteShaderBlurQuick* VKSpriteShaderBlurQuick::create(const char* file)
{
    return static_cast<VKSpriteShaderBlurQuick*>(finishCreate(new VKSpriteShaderBlurQuick(), file));
}

engine::GLProgram* VKSpriteShaderBlurQuick::getShader()
{
    return addShader(kName, vkshader_sprite_blurquick_frag);
}

const char* VKSpriteShaderBlurQuick::getShaderFrag() const
{
    return vkshader_sprite_blurquick_frag;
}

const char* VKSpriteShaderBlurQuick::getShaderName() const
{
    return kName;
}

void VKSpriteShaderBlurQuick::onDrawBindParameters(engine::GLProgramState* state)
{
    engine::Texture2D* texture = getTexture();
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0)
        return;
    // One texel in texture coordinates, by which the shader scales its tap offsets: a 200 x 100
    // picture gives (0.005, 0.01).
    state->setUniformVec2("resolution",
        engine::Vec2(1.0f / texture->getPixelsWide(), 1.0f / texture->getPixelsHigh()));
}
