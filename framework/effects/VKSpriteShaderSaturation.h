#pragma once

#include "framework/effects/VKSpriteShader.h"

// Saturation from the mask, hue and lightness from the sprite (HSL); where the mask or the sprite
// is fully transparent, the plain sprite. Times the vertex colour.
class VKSpriteShaderSaturation : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderSaturation* create(const char* file);

protected:
    VKSpriteShaderSaturation() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};
