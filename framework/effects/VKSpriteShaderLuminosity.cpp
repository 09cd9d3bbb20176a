/*
 * Pairs the name "luminosity" with the transfer shader that takes lightness from the mask and
 * leaves the sprite's hue and saturation alone.
 */
#include "framework/effects/VKSpriteShaderLuminosity.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderLuminosity* VKSpriteShaderLuminosity::create(const char* file)
{
    return static_cast<VKSpriteShaderLuminosity*>(finishCreate(new VKSpriteShaderLuminosity(), file));
}

const char* VKSpriteShaderLuminosity::getShaderFrag() const
{
    return vkshader_sprite_luminosity_frag;
}

const char* VKSpriteShaderLuminosity::getShaderName() const
{
    return "luminosity";
}
