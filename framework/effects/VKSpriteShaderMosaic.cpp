/*
 * Pixelates a sprite: the node stores a block size, and binding passes it on with the texture's
 * size in pixels. The init hook puts the size back to its default, so a custom one has to be set
 * after it.
 */
#include "framework/effects/VKSpriteShaderMosaic.h"

#include "framework/effects/VKSpriteShaderSources.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Texture2D.h"

namespace
{
const char* const kName = "mosaic";
}

VKSpriteShaderMosaic* VKSpriteShaderMosaic::create(const char* file)
{
    return static_cast<VKSpriteShaderMosaic*>(finishCreate(new VKSpriteShaderMosaic(), file));
}

engine::GLProgram* VKSpriteShaderMosaic::getShader()
{
    return addShader(kName, vkshader_sprite_mosaic_frag);
}

void VKSpriteShaderMosaic::setMosaic(float blockSize)
{
    // The shader divides by the square of this value, so zero must not get through; NaN fails the
    // comparison too, and the previous size stays.
    if (blockSize > 0.0f)
        m_mosaic = blockSize;
}

const char* VKSpriteShaderMosaic::getShaderFrag() const
{
    return vkshader_sprite_mosaic_frag;
}

const char* VKSpriteShaderMosaic::getShaderName() const
{
    return kName;
}

void VKSpriteShaderMosaic::onInitShaderEnded()
{
    m_mosaic = 12.0f;
}

void VKSpriteShaderMosaic::onDrawBindParameters(engine::GLProgramState* state)
{
    engine::Texture2D* texture = getTexture();
    if (!texture)
        return;
    // The size itself, where the blurs take its reciprocal.
    state->setUniformVec2("resolution",
        engine::Vec2(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh())));
    state->setUniformFloat("mosaic", m_mosaic);
}
