/*
 * Pairs the name "multiply" with the blend shader that scales the sprite, its alpha included, by
 * the mask texel by texel.
 */
#include "framework/effects/VKSpriteShaderMultiply.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderMultiply* VKSpriteShaderMultiply::create(const char* file)
{
    return static_cast<VKSpriteShaderMultiply*>(finishCreate(new VKSpriteShaderMultiply(), file));
}

const char* VKSpriteShaderMultiply::getShaderFrag() const
{
    return vkshader_sprite_multiply_frag;
}

const char* VKSpriteShaderMultiply::getShaderName() const
{
    return "multiply";
}
