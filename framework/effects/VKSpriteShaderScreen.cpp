/*
 * Pairs the name "screen" with the blend shader that lightens the sprite's colour by the mask and
 * keeps the sprite's alpha.
 */
#include "framework/effects/VKSpriteShaderScreen.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderScreen* VKSpriteShaderScreen::create(const char* file)
{
    return static_cast<VKSpriteShaderScreen*>(finishCreate(new VKSpriteShaderScreen(), file));
}

const char* VKSpriteShaderScreen::getShaderFrag() const
{
    return vkshader_sprite_screen_frag;
}

const char* VKSpriteShaderScreen::getShaderName() const
{
    return "screen";
}
