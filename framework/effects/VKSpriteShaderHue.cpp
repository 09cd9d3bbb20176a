/*
 * Pairs the name "hue" with the transfer shader that replaces only the sprite's hue by that of the
 * mask.
 */
#include "framework/effects/VKSpriteShaderHue.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderHue* VKSpriteShaderHue::create(const char* file)
{
    return static_cast<VKSpriteShaderHue*>(finishCreate(new VKSpriteShaderHue(), file));
}

const char* VKSpriteShaderHue::getShaderFrag() const
{
    return vkshader_sprite_hue_frag;
}

const char* VKSpriteShaderHue::getShaderName() const
{
    return "hue";
}
