/*
 * Pairs the name "color" with the transfer shader that keeps just the sprite's lightness;
 * construction is finished by the base's finishCreate.
 */
#include "framework/effects/VKSpriteShaderColor.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderColor* VKSpriteShaderColor::create(const char* file)
{
    return static_cast<VKSpriteShaderColor*>(finishCreate(new VKSpriteShaderColor(), file));
}

const char* VKSpriteShaderColor::getShaderFrag() const
{
    return vkshader_sprite_color_frag;
}

const char* VKSpriteShaderColor::getShaderName() const
{
    return "color";
}
