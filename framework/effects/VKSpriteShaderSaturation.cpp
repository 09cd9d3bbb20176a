/*
 * Pairs the name "saturation" with the transfer shader that takes only colour strength from the
 * mask, keeping the sprite's hue and lightness.
 */
#include "framework/effects/VKSpriteShaderSaturation.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderSaturation* VKSpriteShaderSaturation::create(const char* file)
{
    return static_cast<VKSpriteShaderSaturation*>(finishCreate(new VKSpriteShaderSaturation(), file));
}

const char* VKSpriteShaderSaturation::getShaderFrag() const
{
    return vkshader_sprite_saturation_frag;
}

const char* VKSpriteShaderSaturation::getShaderName() const
{
    return "saturation";
}
