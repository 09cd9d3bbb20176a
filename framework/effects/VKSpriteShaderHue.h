#pragma once

#include "framework/effects/VKSpriteShader.h"

// Hue from the mask, saturation and lightness from the sprite (HSL); where the mask or the sprite
// is fully transparent, the plain sprite. Times the vertex colour.
class VKSpriteShaderHue : public VKSpriteShader
{
public:
    // Autoreleased; null and a log line when the picture cannot be loaded.
    static VKSpriteShaderHue* create(const char* file);

protected:
    VKSpriteShaderHue() = default;

    const char* getShaderFrag() const override;
    const char* getShaderName() const override;
};
