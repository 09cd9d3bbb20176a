/*
 * Pairs the name "overlay" with the blend shader that darkens or lightens each channel depending
 * on the sprite's own value there.
 */
#include "framework/effects/VKSpriteShaderOverlay.h"

#include "framework/effects/VKSpriteShaderSources.h"

VKSpriteShaderOverlay* VKSpriteShaderOverlay::create(const char* file)
{
    return static_cast<VKSpriteShaderOverlay*>(finishCreate(new VKSpriteShaderOverlay(), file));
}

const char* VKSpriteShaderOverlay::getShaderFrag() const
{
    return vkshader_sprite_overlay_frag;
}

const char* VKSpriteShaderOverlay::getShaderName() const
{
    return "overlay";
}
