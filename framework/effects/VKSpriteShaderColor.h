#pragma once

#include "framework/effects/VKSpriteShader.h"

// Hue and saturation from the mask, lightness from the sprite (HSL); where the mask or the sprite
// is fully transparent, the plain sprite. Times the vertex colour.
class VKSpriteShaderColor : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderColor* create(const char* file);

protected:
    VKSpriteShaderColor() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};
